// bytes.js: a file's bytes as base64, the form in which a view sends a file
// the learner picked or dropped to the program.

/// Base64 of an ArrayBuffer, in chunks (a spread of a whole large file
/// would overflow the call stack).
export function bytesToBase64(buffer) {
  const bytes = new Uint8Array(buffer);
  let text = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) text += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(text);
}
