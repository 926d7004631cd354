// The page around the game: the program's arguments from the address, the save folder kept in the browser's
// storage, sound started by the first touch, and a line of text for what the player should know.
'use strict';

(function () {
  const note = document.getElementById('note');
  const canvas = document.getElementById('canvas');
  const saveDir = '/save';
  let noteTimer = 0;

  function say(text, seconds) {
    note.textContent = text;
    note.classList.remove('gone');
    clearTimeout(noteTimer);
    if (seconds) noteTimer = setTimeout(() => note.classList.add('gone'), seconds * 1000);
  }

  // ?seed=7&scene=LobbyScene&trace=1 and the like become the program's own flags.
  function argumentsFromAddress() {
    const query = new URLSearchParams(window.location.search);
    const args = [];
    for (const name of ['seed', 'scene', 'frames', 'log-level']) {
      if (query.has(name)) args.push('--' + name, query.get(name));
    }
    for (const flag of ['headless', 'mute']) {
      if (query.get(flag) === '1') args.push('--' + flag);
    }
    // The trace goes to the console, one line a line, for tests to read or a player to copy.
    if (query.get('trace') === '1') args.push('--trace', '/dev/stdout');
    return args;
  }

  // Files under /save live in memory; after each change the store asks for them to be copied to IndexedDB.
  // One copy runs at a time, and changes made meanwhile are copied by one more.
  let persisting = false;
  let again = false;
  let kept = true;
  function persistFiles() {
    if (!kept) return;
    if (persisting) {
      again = true;
      return;
    }
    persisting = true;
    FS.syncfs(false, (err) => {
      persisting = false;
      if (err) {
        notKept('could not write: ' + err);
        return;
      }
      window.mergeduelSaves = (window.mergeduelSaves || 0) + 1;
      if (again) {
        again = false;
        persistFiles();
      }
    });
  }

  function notKept(why) {
    kept = false;
    console.warn('mergeduel: saves are not kept in this browser (' + why + ')');
    say('Saves cannot be kept in this browser: playing on, but settings and gold last only until the page closes.', 8);
  }

  window.Module = {
    canvas: canvas,
    arguments: argumentsFromAddress(),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    persistFiles: persistFiles,
    onGameEnd: (status) => {
      window.mergeduelEnded = status;
      say('The game has ended. Reload the page to play again.');
    },
    preRun: [function () {
      ENV.SDL_VIDEODRIVER = 'emscripten';
      FS.mkdir(saveDir);
      let mounted = false;
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        FS.mount(IDBFS, {}, saveDir);
        mounted = true;
      } catch (e) {
        notKept(String(e.message || e));
      }
      if (!mounted) return;
      addRunDependency('save-folder');
      FS.syncfs(true, (err) => {
        if (err) notKept('could not read: ' + err);
        // Whoever hosts the page (a test, say) may put save files in place before the game opens them.
        if (typeof window.mergeduelBeforeStart === 'function') window.mergeduelBeforeStart(FS, saveDir);
        removeRunDependency('save-folder');
      });
    }],
    onRuntimeInitialized: () => {
      if (kept) note.classList.add('gone');
      window.mergeduelStarted = performance.now();
    },
    setStatus: (text) => {
      // Loading progress, unless something the player must read is on show.
      if (text && kept) say(text);
    },
    onAbort: (what) => {
      say('The game stopped: ' + what);
    },
  };

  // Browsers let sound start only from a player's gesture: the first touch, click or key resumes it.
  function startSound() {
    const sdl = window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  for (const type of ['touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, startSound, {capture: true, passive: true});
  }

  // No page zoom or scroll while playing: pinches, double taps and pulls are the game's, not the browser's.
  for (const type of ['touchmove', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  window.addEventListener('wheel', (e) => {
    if (e.ctrlKey) e.preventDefault();
  }, {passive: false});
  canvas.focus();
})();
