// The page around the game: checks for WebGL 2, downloads the game with a progress bar, keeps
// the save folder in the browser's IndexedDB, and goes full screen on the first tap.
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const status = document.getElementById('loading-text');
  const notice = document.getElementById('notice');
  const canvas = document.getElementById('canvas');
  const saveFolder = '/save';

  function stop(message) {
    loading.classList.add('failed');
    loading.hidden = false;
    status.textContent = message;
  }

  let noticeTimer = 0;
  function say(message) {
    notice.textContent = message;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, 10000);
  }

  // One clear message instead of a blank page: the game draws with WebGL 2 only.
  if (!document.createElement('canvas').getContext('webgl2')) {
    stop('Salon needs WebGL 2, which this browser does not offer here. ' +
         'Open it in a current Chrome, Firefox, Safari or Edge with hardware acceleration on.');
    return;
  }

  // Both downloads fill one bar, by bytes.
  const files = { 'salon.wasm': { got: 0, total: 0 }, 'salon.data': { got: 0, total: 0 } };
  function showProgress() {
    let got = 0, total = 0;
    for (const f of Object.values(files)) { got += f.got; total += f.total; }
    const share = total > 0 ? Math.min(1, got / total) : 0;
    fill.style.width = (share * 100).toFixed(1) + '%';
    status.textContent = total > 0
      ? 'Loading… ' + Math.round(share * 100) + '% (' + (got / 1048576).toFixed(1) + ' of ' +
        (total / 1048576).toFixed(1) + ' MB)'
      : 'Loading…';
  }
  async function download(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
    const entry = files[name];
    entry.total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !entry.total) {
      const whole = await response.arrayBuffer();
      entry.got = entry.total = whole.byteLength;
      showProgress();
      return whole;
    }
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      entry.got += value.length;
      showProgress();
    }
    // A compressed transfer counts compressed bytes in its length: the bar ends full either way.
    entry.total = entry.got;
    const whole = new Uint8Array(entry.got);
    let at = 0;
    for (const c of chunks) { whole.set(c, at); at += c.length; }
    return whole.buffer;
  }

  // Saves: the save folder is IndexedDB-backed. Every store commit and every hide of the page
  // copies it there; one copy at a time, another right after if more came in meanwhile.
  let storageOk = true, storageNoticeShown = false, syncing = false, syncAgain = false;
  function storageRefused(error) {
    storageOk = false;
    if (storageNoticeShown) return;
    storageNoticeShown = true;
    console.warn('Salon: the save could not be stored:', error);
    say('Your progress cannot be saved in this browser (its storage is full or not allowed). ' +
        'The game goes on.');
  }
  let settled = [];  // callers waiting until every copy asked for so far has landed
  function persist() {
    if (typeof FS === 'undefined' || !Module.saveMounted) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) storageRefused(error);
      else if (!storageOk) storageOk = true;
      if (syncAgain) { syncAgain = false; persist(); return; }
      const waiting = settled;
      settled = [];
      for (const done of waiting) done(!error);
    });
  }
  // Resolves once the save folder is in IndexedDB as it is now (true), or could not be (false).
  function saved() {
    if (!syncing) return Promise.resolve(storageOk);
    return new Promise((resolve) => settled.push(resolve));
  }

  let hidden = false;
  function pageHidden() {
    if (hidden || !Module.running) return;
    hidden = true;
    Module._engine_page_hidden();  // runs the focus-loss frame: the game saves, the store commits
    persist();
  }
  function pageShown() {
    if (!hidden || !Module.running) return;
    hidden = false;
    Module._engine_page_shown();
  }
  // A save point every few seconds of play: what a reload or a closed tab would lose.
  let savePoints = 0;
  setInterval(() => {
    if (hidden || !Module.running) return;
    Module._engine_save_point();
    savePoints++;
  }, 5000);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') pageHidden(); else pageShown();
  });
  window.addEventListener('pagehide', pageHidden);
  window.addEventListener('pageshow', pageShown);

  // Full screen on the first tap (browsers allow it only from a tap); where it is refused, the
  // page already fills the screen.
  function firstTap() {
    window.removeEventListener('pointerup', firstTap);
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      const done = request.call(root, { navigationUI: 'hide' });
      if (done && done.catch) done.catch(() => {});
    } catch (e) { /* refused: stays in the page */ }
  }
  window.addEventListener('pointerup', firstTap);

  // The page must not scroll or zoom under the thumb.
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  // For the page test and testers: the same hide a tab switch makes, and the save's landing.
  // The time each frame's step takes (the busy part of a frame), the last few hundred frames.
  const stepTimes = [];
  let stepStart = 0;
  window.salonPage = { hide: pageHidden, show: pageShown, saved, stepTimes, savePoints: () => savePoints };

  window.Module = {
    canvas,
    arguments: ['--data-dir', saveFolder],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onStoreCommit: persist,
    preMainLoop: () => { stepStart = performance.now(); },
    postMainLoop: () => {
      stepTimes.push(performance.now() - stepStart);
      if (stepTimes.length > 600) stepTimes.shift();
    },
    onLoopEnd: (code, message) => { Module.running = false; if (code !== 0) stop('The game stopped: ' + message); },
    preRun: [() => {
      FS.mkdir(saveFolder);
      try {
        FS.mount(IDBFS, {}, saveFolder);
      } catch (e) {
        storageRefused(e);
        return;
      }
      // The game starts once the saved game is back from IndexedDB (or found missing).
      addRunDependency('salon-save');
      FS.syncfs(true, (error) => {
        if (error) storageRefused(error);
        Module.saveMounted = !error;
        removeRunDependency('salon-save');
      });
    }],
    // After main has set the game up and handed its loop to the browser.
    postRun: [() => {
      Module.running = !!Module._engine_frame_count;
      loading.hidden = true;
    }],
    onAbort: (what) => { Module.running = false; stop('The game stopped: ' + what); },
  };

  showProgress();
  Promise.all([download('salon.wasm'), download('salon.data')]).then(([wasm, data]) => {
    Module.wasmBinary = wasm;
    Module.getPreloadedPackage = () => data;
    status.textContent = 'Starting…';
    const script = document.createElement('script');
    script.src = 'salon.js';
    script.onerror = () => stop('salon.js could not be loaded; reload the page to try again.');
    document.body.appendChild(script);
  }).catch((error) => {
    stop('The game could not be downloaded (' + error.message + '); reload the page to try again.');
  });
})();
