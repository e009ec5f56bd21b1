// testpage.js: the test page's own script (the page is shown inside the test
// window, whose frame host takes every submission).
//
// A page with a single fill-in box would be submitted by the browser when the
// learner presses Enter in it, which would mark the whole test unasked: only
// "批阅试题" marks a test.
document.addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || e.isComposing) return;
  const t = e.target;
  if (t && t.tagName === 'INPUT' && t.form && t.type !== 'submit' && t.type !== 'button') e.preventDefault();
});
