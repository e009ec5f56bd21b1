// TfrmMain.js: the main window — a frame WebBrowser1 filling the window,
// showing the menu page; every command link of the page goes to the
// program's dispatch.
import { anyWindowOpen, call, createFrame } from '../host.js';
import { startAlive } from '../alive.js';
import { applyLook } from './common/look.js';
import { showStartupFault } from './StartupFault.js';

startAlive();

// One command at a time: while a command runs or its windows are open, a
// link of the menu (reached by a key that slipped through) does nothing.
let running = false;
const frame = createFrame(document.body, 'WebBrowser1', {
  async onBeforeNavigate(nav) {
    if (nav.kind !== 'link' || running || anyWindowOpen()) return;
    running = true;
    try {
      await call('main.navigate', { url: nav.url });
    } finally {
      running = false;
    }
    refreshReview();
  },
});

// The lines under 继续练习, 今日计划 and 今日复习 change with every saved test
// and the exam date: once the windows a command opened are all closed, the
// entries show the program's figures again.
// A command that ends while the lines are being read asks again: its windows
// may change them once they close.
let waiting = false;
let again = false;
async function refreshReview() {
  if (waiting) {
    again = true;
    return;
  }
  waiting = true;
  try {
    do {
      again = false;
      while (anyWindowOpen()) await new Promise((resolve) => { setTimeout(resolve, 400); });
      // Quietly and without a box: the learner's next click on the menu must
      // not meet a busy layer, and a program that has just ended (退出) has
      // nothing to update.
      const res = await fetch('/api/main.leads', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}', credentials: 'same-origin',
      });
      const body = await res.json();
      const doc = frame.contentDocument;
      const leads = body && body.result;
      if (leads && doc) {
        for (const [id, text] of [['lblContinueChapter', leads.continueChapter], ['lblContinueProgress', leads.continueProgress],
          ['lblTodayPlan', leads.todayPlan], ['lblTodayReview', leads.todayReview]]) {
          const label = doc.getElementById(id);
          if (label && typeof text === 'string') label.textContent = text;
        }
      }
    } while (again);
  } catch {
    // the lines stay as they were
  } finally {
    waiting = false;
  }
}
frame.title = '主菜单';

const r = await call('main.open');
if (r) {
  // A bank without application information still names the window.
  document.title = r.caption || '知行题苑';
  document.body.dataset.tall = String(r.height > 405);
  applyLook(r.look);
  if (r.fault && r.fault.kind === 'damaged') showStartupFault(document.body, r.fault);
}
