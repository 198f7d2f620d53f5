// SDL's browser audio calls these helpers of Emscripten's without asking the linker for them.
mergeInto(LibraryManager.library, {
  tilefall_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tilefall_audio_helpers: function () {},
});
