// Runs inside tilefall.js before the game starts. The data directory (/data) lives in the
// browser's IndexedDB: it is read before main runs and written back after every save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tilefall-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('tilefall: the saved game could not be read (' + err + '); starting afresh');
    removeRunDependency('tilefall-data');
  });
});

Module['arguments'] = Module['arguments'] || [];
if (Module['arguments'].indexOf('--data-dir') < 0) Module['arguments'].push('--data-dir', '/data');

(function () {
  var running = false, again = false;
  Module['tilefallSaves'] = 0;  // completed hand-overs, for the page and its tests
  // One write-back at a time; saves made meanwhile go in the next one.
  Module['tilefallSaveData'] = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('tilefall: the game could not be saved in the browser (' + err + ')');
      else Module['tilefallSaves']++;
      if (again) { again = false; Module['tilefallSaveData'](); }
    });
  };
  Module['tilefallSaving'] = function () { return running || again; };
  Module['tilefallState'] = function () {
    return JSON.parse(UTF8ToString(Module['_tilefall_state_json']()));
  };
})();
