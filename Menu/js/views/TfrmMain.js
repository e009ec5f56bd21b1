// TfrmMain.js: the main window — a frame WebBrowser1 filling the window,
// showing the menu page; every command link of the page goes to the
// program's dispatch.
import { call, createFrame } from '../host.js';

const frame = createFrame(document.body, 'WebBrowser1', {
  async onBeforeNavigate(nav) {
    if (nav.kind === 'link') await call('main.navigate', { url: nav.url });
  },
});
frame.title = '主菜单';

const r = await call('main.open');
if (r) {
  document.title = r.caption;
  document.body.dataset.tall = String(r.height > 405);
}
