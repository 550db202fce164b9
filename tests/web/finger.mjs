// A finger made of synthetic events, for pages that drive the game without a browser driver (the bench
// page): the pointer events of a touch screen, on the game's canvas, at page pixels (x, y).
const TYPES = { down: 'pointerdown', move: 'pointermove', up: 'pointerup' };

export function fingerEvent(win, target, kind, x, y) {
  const type = TYPES[kind];
  if (!type) throw new Error(`no finger event ${kind}`);
  target.dispatchEvent(
    new win.PointerEvent(type, {
      pointerId: 1,
      pointerType: 'touch',
      isPrimary: true,
      clientX: x,
      clientY: y,
      buttons: kind === 'up' ? 0 : 1,
      button: kind === 'move' ? -1 : 0,
      pressure: kind === 'up' ? 0 : 0.5,
      bubbles: true,
      cancelable: true,
      composed: true,
    }),
  );
}
