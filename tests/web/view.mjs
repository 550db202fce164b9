// World units to page pixels, the way the game lays out its view: the 1024 x 575 reference area always shown
// whole, extra world at the sides of a wider screen or above and below a taller one, at most 1440 x 800 units,
// and a frame that does not fill the canvas centred in it with bands.

export const REF_W = 1024;
export const REF_H = 575;
export const MAX_W = 1440;
export const MAX_H = 800;

// The view for a canvas of w x h pixels: the visible world rectangle and the frame's size in canvas pixels.
export function viewFor(w, h) {
  if (w < h) [w, h] = [h, w];
  const refRatio = REF_W / REF_H;
  const r = Math.min(Math.max(w / h, REF_W / MAX_H), MAX_W / REF_H);
  if (r > refRatio) {
    const gameW = REF_H * r;
    return { viewX: (REF_W - gameW) / 2, viewY: 0, gameW, gameH: REF_H, displayW: h * r, displayH: h };
  }
  const gameH = REF_W / r;
  return { viewX: 0, viewY: (REF_H - gameH) / 2, gameW: REF_W, gameH, displayW: w, displayH: w / r };
}

// A button placed at a reference position, moved out to the nearest edges as the scene does at its start.
export function aligned(view, x, y) {
  return {
    x: x > REF_W / 2 ? x - view.viewX : x + view.viewX,
    y: y > REF_H / 2 ? y - view.viewY : y + view.viewY,
  };
}

// Page (CSS) pixels of world point (x, y) on a canvas whose box on the page is rect (left, top, width,
// height) and whose backing store is canvasW x canvasH pixels.
export function worldToPage(rect, canvasW, canvasH, x, y) {
  const v = viewFor(canvasW, canvasH);
  const offX = (canvasW - v.displayW) / 2;
  const offY = (canvasH - v.displayH) / 2;
  const px = offX + ((x - v.viewX) / v.gameW) * v.displayW;
  const py = offY + ((y - v.viewY) / v.gameH) * v.displayH;
  return { x: rect.left + (px * rect.width) / canvasW, y: rect.top + (py * rect.height) / canvasH };
}
