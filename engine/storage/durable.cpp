/*
 * Keeps one process-wide flag that saves raise and the taker reads and clears atomically.
 */
#include "engine/storage/durable.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<bool> written{false};
}

void NoteDataWritten() { written.store(true, std::memory_order_relaxed); }

bool TakeDataWritten() { return written.exchange(false, std::memory_order_relaxed); }

}  // namespace eng
