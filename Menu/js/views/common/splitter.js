// splitter.js: a vertical splitter between a panel of fixed width on its left
// and the rest of a window's body.

/// Lets the learner drag splitter to set panel's width, kept between 1 px and
/// what container leaves beside the splitter. While it moves, the splitter
/// carries lv-dragging and the frames in container take no pointer events:
/// a page under the pointer must not swallow the drag.
export function makeSplitter(splitter, panel, container) {
  splitter.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    splitter.setPointerCapture(e.pointerId);
    const left = panel.getBoundingClientRect().left;
    splitter.classList.add('lv-dragging');
    const frames = [...container.querySelectorAll('iframe')].map((f) => [f, f.style.pointerEvents]);
    for (const [f] of frames) f.style.pointerEvents = 'none';
    const move = (m) => {
      const max = container.getBoundingClientRect().width - splitter.offsetWidth - 1;
      panel.style.width = `${Math.max(1, Math.min(max, m.clientX - left))}px`;
    };
    const up = () => {
      splitter.classList.remove('lv-dragging');
      for (const [f, was] of frames) f.style.pointerEvents = was;
      splitter.removeEventListener('pointermove', move);
      splitter.removeEventListener('pointerup', up);
    };
    splitter.addEventListener('pointermove', move);
    splitter.addEventListener('pointerup', up);
  });
}
