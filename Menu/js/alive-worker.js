// alive-worker.js: the heartbeat of one window (see alive.js).
let timer = null;
onmessage = (e) => {
  const { id } = e.data;
  if (timer) clearInterval(timer);
  timer = setInterval(() => {
    fetch('/api/window', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ id, event: 'beat' }),
      credentials: 'same-origin',
    }).catch(() => {});
  }, 2000);
};
