// look.js: the reading look the learner chose in the display settings — a
// dark theme and larger text — put on the whole program window at once: every
// window, box and page frame lies inside this one document, so one class on
// its root reaches them all, the pages in frames included.

import { useStyleSheet } from './stylesheet.js';

/// Puts look ({dark, largeText}; null: the plain look) on the program window.
export async function applyLook(look) {
  await useStyleSheet('look.css');
  const root = document.documentElement;
  root.classList.toggle('lv-dark', !!(look && look.dark));
  root.classList.toggle('lv-large', !!(look && look.largeText));
}
