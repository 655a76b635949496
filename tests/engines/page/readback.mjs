// Reads what an engine drew into its canvas's WebGL drawing buffer, rows from
// the top, as base64 text for the test to compare. The buffer keeps the
// drawn colours premultiplied by their alpha, as both engines blend them.
export function readDrawingBuffer(gl, width, height) {
  const bottomUp = new Uint8Array(width * height * 4);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, bottomUp);
  const stride = width * 4;
  let text = '';
  for (let y = height - 1; y >= 0; y--) {
    for (let i = y * stride; i < (y + 1) * stride; i++) text += String.fromCharCode(bottomUp[i]);
  }
  return btoa(text);
}

// The page tells the test it is ready to take rows through this flag.
export function announce(name, renderRow) {
  window.cellwright = { engine: name, renderRow };
}
