// What the tests know of the page: its test hook (window.crayonzoo: frames run, the scene showing, whether the
// rest of the assets has landed, a problem the page showed), the scenes they wait for, and how the game's
// command-line options go into the page's address.

// Runs in the page (or on the game's window from the bench page): the hook's state, or null while the game
// has not run a frame. Self-contained, as puppeteer sends its source to the page.
export const HOOK_STATE = (win = window) => {
  const h = win.crayonzoo;
  if (!h) return null;
  if (h.problem) return { frame: NaN, scene: '', problem: String(h.problem) };
  if (typeof h.frames !== 'number' || !h.scene) return null;
  return { frame: h.frames, scene: h.scene, restLoaded: !!h.restLoaded };
};

export const SCENES = { menu: 'rm_menu', stage: 'rm_quennet', language: 'rm_langSel' };

// Options the page takes for itself: no full screen on the first touch, which would resize the window under
// a test.
export const PAGE_OPTIONS = ['--no-fullscreen'];

// The page's address with the game's options (as on the command line) in ?args=.
export function pageUrl(base, options) {
  const u = new URL(base);
  u.searchParams.set('args', [...PAGE_OPTIONS, ...options].join(' '));
  return u.toString();
}
