// alive.js: tells the program that this window is open, so that closing the
// last window ends the program the way 退出 does. A worker beats every two
// seconds (its timer is not slowed down like a hidden page's); when the page
// goes away it says goodbye at once. A reload says goodbye and hello within
// moments, which the program allows for.
const id = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');

function send(event) {
  fetch('/api/window', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ id, event }),
    credentials: 'same-origin',
    keepalive: true,
  }).catch(() => {});
}

let worker = null;
export function startAlive() {
  if (worker) return;
  send('beat');
  worker = new Worker(new URL('./alive-worker.js', import.meta.url));
  worker.postMessage({ id });
  addEventListener('pagehide', () => send('bye'));
  // Back from the page cache: the same window is open again.
  addEventListener('pageshow', (e) => { if (e.persisted) send('beat'); });
}
