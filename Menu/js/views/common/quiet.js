// quiet.js: operations that run while the learner keeps working — tree
// clicks, rows fetched while scrolling, a preview following its controls.

import { findForm, showError, showInfo } from '../../host.js';

/// Runs op with args like call() does, but without its busy layer and
/// progress window: the learner's next click must still reach the view while
/// this one is answered. The answer's messages are shown; its actions are
/// not run (these operations have none). Resolves to the result, or null when
/// the operation failed (its box has been shown) or was aborted.
/// With { form }, the answer of a window that has closed meanwhile is dropped
/// without a box: the learner has left what it was about.
export async function quiet(op, args, { form } = {}) {
  let body;
  try {
    const res = await fetch(`/api/${op}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
      credentials: 'same-origin',
    });
    body = await res.json();
  } catch {
    body = { error: '无法连接到程序，它可能已经退出。' };
  }
  if (form && !findForm(form.id)) return null;
  if (body.error !== undefined) {
    await showError(body.error);
    return null;
  }
  for (const m of body.messages || []) await showInfo(m);
  if (body.info !== undefined) await showInfo(body.info);
  return body.aborted ? null : body.result;
}
