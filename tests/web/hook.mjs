// What the tests know of the page: where its test hook is, the names of the scenes they wait for, and how
// the game's command-line options go into the page's address.

// Runs in the page (or on the game's window from the bench page): the hook's frame count and scene name,
// or null while the game has not started. Self-contained, as puppeteer sends its source to the page.
export const HOOK_STATE = (win = window) => {
  const h = win.crayonzoo;
  if (!h || typeof h.frame !== 'function' || typeof h.scene !== 'function') return null;
  return { frame: h.frame(), scene: h.scene() };
};

export const SCENES = { menu: 'rm_menu', stage: 'rm_quennet', language: 'rm_langSel' };

// The page's address with the game's options (as on the command line) in ?args=.
export function pageUrl(base, options) {
  const u = new URL(base);
  u.searchParams.set('args', options.join(' '));
  return u.toString();
}
