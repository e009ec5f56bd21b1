// stylesheet.js: the style sheets of the views (Menu/css), each put into the
// page once however many windows of its kind open.

import { el } from '../../host.js';

const loaded = new Map(); // file name -> promise of its load

/// Adds Menu/css/<name> to the page the first time it is asked for. Resolves
/// once the sheet has loaded, so that a view draws with its look from the
/// first frame; also when it failed: a missing sheet leaves the view plain,
/// not broken.
export function useStyleSheet(name) {
  let done = loaded.get(name);
  if (!done) {
    const link = el('link', { rel: 'stylesheet', href: new URL(`../../../css/${name}`, import.meta.url).href });
    done = new Promise((resolve) => {
      link.addEventListener('load', resolve);
      link.addEventListener('error', resolve);
    });
    document.head.append(link);
    loaded.set(name, done);
  }
  return done;
}
