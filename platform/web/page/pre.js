// The page's side of the game, run before the module starts (emcc --pre-js):
// - the data folder (/data) lives on IndexedDB: loaded before the game starts, written back a
//   moment after the game writes and whenever the page goes out of sight;
// - the tap-to-start gate: the browser lets a page's sound start only from a tap, so the game
//   starts on the first tap (or key), which also opens its audio context running;
// - window.starhopStatus() for tests and the console: {scene, song, songTime, score, audio, ...}.
// Threads' workers load this code too; only the page itself does any of it.
if (typeof window !== 'undefined') {
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('starhop-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('starhop: the saved data could not be read from IndexedDB: ' + err);
    removeRunDependency('starhop-data');
  });
  ENV['STARHOP_DATA_DIR'] = '/data';
  ENV['STARHOP_ASSETS'] = '/assets';
});

var starhopSync = { running: false, again: false, lastChange: 0, synced: 0 };
function starhopSyncData() {
  if (starhopSync.running) { starhopSync.again = true; return; }
  starhopSync.running = true;
  FS.syncfs(false, function (err) {
    starhopSync.running = false;
    starhopSync.synced++;
    if (err) console.warn('starhop: the data folder could not be saved to IndexedDB: ' + err);
    if (starhopSync.again) { starhopSync.again = false; starhopSyncData(); }
  });
}
Module.starhopSyncData = starhopSyncData;

function starhopAudioContext() {
  return typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
}

window.starhopStatus = function () {
  if (!Module.starhopStarted) return { scene: 'gate', song: -1, songTime: 0, score: 0, audio: 'none' };
  if (Module.starhopHeadless) {
    return { scene: 'headless', song: -1, songTime: 0, score: 0, audio: 'none', output: Module.starhopOutput };
  }
  const status = JSON.parse(UTF8ToString(Module._starhop_status()));
  const context = starhopAudioContext();
  status.audio = context ? context.state : 'none';
  status.synced = starhopSync.synced;
  status.threads = PThread.runningWorkers.length;
  status.idleThreads = PThread.unusedWorkers.length;
  return status;
};

Module.starhopQuit = function () {
  starhopSyncData();
  const gate = document.getElementById('gate');
  document.getElementById('gate-text').textContent = 'THANKS FOR PLAYING';
  document.getElementById('gate-hint').textContent = 'Close the tab, or reload to play again';
  gate.classList.remove('hidden');
};

Module.onRuntimeInitialized = function () {
  const gate = document.getElementById('gate');
  document.getElementById('gate-text').textContent = 'TAP TO START';
  document.getElementById('bar').style.display = 'none';
  const start = function (event) {
    if (Module.starhopStarted) return;
    event.preventDefault();
    Module.starhopStarted = true;
    Module.starhopHeadless = Module.arguments.indexOf('--headless') >= 0;
    gate.classList.add('hidden');
    document.getElementById('canvas').focus();
    callMain(Module.arguments);
    // A context made before the tap (some browsers) starts suspended: resume it inside the tap.
    const context = starhopAudioContext();
    if (context && context.state !== 'running') context.resume();
  };
  gate.addEventListener('pointerdown', start);
  gate.addEventListener('touchend', start);
  window.addEventListener('keydown', function (event) { if (!Module.starhopStarted) start(event); });
  // The game writes its store now and then: saved a moment later, and whenever the page hides.
  setInterval(starhopSyncData, 1000);
  document.addEventListener('visibilitychange', function () { if (document.hidden) starhopSyncData(); });
  window.addEventListener('pagehide', starhopSyncData);
};
}
