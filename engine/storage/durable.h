#pragma once

namespace eng {

// Files in the data directory reach lasting storage when they are written on a desktop; in
// the browser they live in memory until handed to the page's database. Writers mark each
// save here, and the browser's main loop hands the directory over once the frame is done.
void NoteDataWritten();
// True once for every run of saves since the last call.
bool TakeDataWritten();

}  // namespace eng
