// page.js: work on the documents shown in a view's frame.

/// The style rules of doc, in document order — the ones whose font sizes the
/// font buttons step. Sheets the page may not read are passed over.
export function styleRules(doc) {
  const rules = [];
  for (const sheet of doc.styleSheets) {
    let list;
    try {
      list = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of list) if (rule.style) rules.push(rule);
  }
  return rules;
}
