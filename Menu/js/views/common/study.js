// study.js: the analysis window's pages beside the line of daily rates — the
// mastery map (#pgMastery), the weakest and unopened chapters (#pgWeak) and
// the exam plan with its forecast chart (#pgPlan). The program computes every
// figure, colour band, caption and note; this module draws them, forwards
// clicks and keys, and saves or prints what it drew.

import { el } from '../../host.js';

const LevelColours = ['#e5e7eb', '#f87171', '#fbbf24', '#a3e635', '#22c55e'];

// A date value (days since 1899-12-30) as the axis shows it: "03-14".
function dayLabel(value) {
  const d = new Date(Date.UTC(1899, 11, 30) + Math.round(Number(value)) * 86400000);
  return `${String(d.getUTCMonth() + 1).padStart(2, '0')}-${String(d.getUTCDate()).padStart(2, '0')}`;
}

/// Saves url (a data or object address) as the file name: the browser's download.
export function download(name, url) {
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
}

/// Prints only content under title: the program window hides behind a
/// print-only copy, which goes once the print dialog is done.
export function printOnly(title, content) {
  const area = el('div', { id: 'anPrint', class: 'an-print' }, el('h1', { text: title }), content);
  document.body.append(area);
  document.documentElement.classList.add('an-printing');
  try {
    window.print();
  } finally {
    document.documentElement.classList.remove('an-printing');
    area.remove();
  }
}

/// The buttons "保存为图片" (#btn<id>Png) and "打印" (#btn<id>Print) of a chart.
export function toolbar(id, labels, onPng, onPrint) {
  return el('div', { class: 'an-tools' },
    el('button', { id: `btn${id}Png`, class: 'lv-btn', type: 'button', text: labels.png, onclick: onPng }),
    el('button', { id: `btn${id}Print`, class: 'lv-btn', type: 'button', text: labels.print, onclick: onPrint }));
}

export function renderStudy({ boxes, form, call, findForm, chartLibrary }) {
  let state = null;
  let forecast = null; // the forecast chart
  let mapChart = null; // the map drawn by the chart library, for its picture

  // A test opened from a page: the pages are read again once it closes.
  async function practise(kind, index) {
    const r = await call('analyse.practise', { kind, index });
    const test = r && r.test ? findForm(r.test) : null;
    if (!test) return;
    await test.closed;
    if (!findForm(form.id)) return;
    const s = await call('analyse.study', { reload: true });
    if (s) show(s);
  }

  // --- The mastery map --------------------------------------------------------

  const mastery = boxes.mastery;
  function cellButton(cell, kind) {
    return el('button', {
      class: `an-cell an-level${cell.level}`, type: 'button', text: cell.text, title: cell.hint,
      'aria-label': cell.label, dataset: { kind, index: String(cell.index) },
    });
  }
  function drawMastery(m, labels) {
    const tables = m.subjects.map((sbj, si) => {
      const head = el('tr', {}, el('th', { scope: 'col', text: m.headers.chapter }),
        ...sbj.columns.map((c) => el('th', { scope: 'col', text: c })), el('th', { scope: 'col', text: m.headers.sum }));
      const body = el('tbody', {}, ...sbj.rows.map((row) => el('tr', {},
        el('th', { scope: 'row', text: row.chapter, title: row.chapter }),
        ...row.cells.map((c) => el('td', {}, c ? cellButton(c, 'cell') : el('span', { class: 'an-nocell', text: '', 'aria-label': m.headers.none }))),
        el('td', { class: 'an-sum' }, cellButton(row.sum, 'chapter')))));
      return el('table', { class: 'an-map', id: `tblMap${si}` },
        el('caption', { text: `${sbj.name}（${sbj.sum.hint}）` }), el('thead', {}, head), body);
    });
    const legend = el('div', { class: 'an-legend', 'aria-hidden': 'true' },
      ...m.legend.map((l) => el('span', { class: 'an-legend-item' }, el('i', { class: `an-level${l.level}` }), l.name)));
    const grid = el('div', { id: 'grdMastery', class: 'an-map-box' }, ...(tables.length ? tables : [el('p', { text: m.empty })]));
    mastery.replaceChildren(
      el('div', { class: 'an-study-head' }, el('p', { class: 'an-study-title', text: m.title }),
        toolbar('Map', labels, () => saveMap(m, labels.mapFile), () => printOnly(m.name, grid.cloneNode(true)))),
      el('div', { class: 'an-study-sub' }, legend, el('span', { id: 'lblMasterySummary', text: m.summary })),
      grid);
  }
  mastery.addEventListener('click', (e) => {
    const b = e.target.closest('.an-cell');
    if (b) practise(b.dataset.kind, Number(b.dataset.index));
  });
  // Arrow keys move between the cells of a table, as in a grid.
  mastery.addEventListener('keydown', (e) => {
    const b = e.target.closest('.an-cell');
    const move = { ArrowRight: [0, 1], ArrowLeft: [0, -1], ArrowDown: [1, 0], ArrowUp: [-1, 0] }[e.key];
    if (!b || !move) return;
    const td = b.closest('td');
    const tr = td.parentElement;
    const rows = [...tr.parentElement.children];
    const r = rows.indexOf(tr) + move[0];
    const c = td.cellIndex + move[1];
    const target = rows[r] && rows[r].cells[c] && rows[r].cells[c].querySelector('.an-cell');
    e.preventDefault();
    if (target) target.focus();
  });

  // The map's picture: the same cells drawn by the chart library.
  async function saveMap(m, fileName) {
    const Chart = await chartLibrary();
    if (!Chart) return;
    const rows = [];
    const columns = [];
    const points = [];
    for (const sbj of m.subjects) {
      for (const c of sbj.columns) if (!columns.includes(c)) columns.push(c);
      for (const row of sbj.rows) {
        const y = `${sbj.name}·${row.chapter}`;
        rows.push(y);
        row.cells.forEach((cell, i) => { if (cell) points.push({ x: sbj.columns[i], y, level: cell.level, text: cell.text }); });
      }
    }
    const canvas = el('canvas');
    const width = 240 + 110 * columns.length;
    const height = 90 + 40 * rows.length;
    canvas.width = width;
    canvas.height = height;
    const box = el('div', { class: 'an-offscreen' }, canvas);
    box.style.width = `${width}px`;
    box.style.height = `${height}px`;
    document.body.append(box);
    const cellText = {
      id: 'anCellText',
      afterDatasetsDraw(chart) {
        const { ctx } = chart;
        ctx.save();
        ctx.font = '12px sans-serif';
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillStyle = '#111827';
        chart.getDatasetMeta(0).data.forEach((p, i) => ctx.fillText(points[i].text, p.x, p.y));
        ctx.restore();
      },
    };
    try {
      if (mapChart) mapChart.destroy();
      mapChart = new Chart(canvas, {
        type: 'scatter',
        data: { datasets: [{ data: points, pointStyle: 'rect',
          backgroundColor: points.map((p) => LevelColours[p.level]), borderColor: '#ffffff', borderWidth: 1,
          pointRadius: (ctx) => {
            const area = ctx.chart.chartArea;
            if (!area) return 10;
            // A square 'rect' point is radius × √2 wide: nine tenths of the cell.
            return (Math.min((area.right - area.left) / columns.length, (area.bottom - area.top) / rows.length) * 0.9) / Math.SQRT2;
          } }] },
        options: {
          animation: false, responsive: false, events: [],
          plugins: { legend: { display: false }, tooltip: { enabled: false },
            title: { display: true, text: `${m.name}　${m.summary}`, align: 'start' } },
          scales: {
            x: { type: 'category', labels: columns, position: 'top', offset: true, grid: { display: false } },
            y: { type: 'category', labels: rows, offset: true, grid: { display: false } },
          },
        },
        plugins: [cellText, { id: 'anWhite', beforeDraw(c) { c.ctx.save(); c.ctx.fillStyle = '#fff'; c.ctx.fillRect(0, 0, c.width, c.height); c.ctx.restore(); } }],
      });
      download(fileName, mapChart.toBase64Image('image/png'));
    } finally {
      box.remove();
    }
  }

  // --- Weakest chapters ---------------------------------------------------------

  const weak = boxes.weak;
  function chapterList(id, title, items, empty, practiseCaption) {
    const list = el('ol', { id, class: 'an-chapters' }, ...items.map((c) => el('li', {},
      el('span', { class: `an-chip an-level${c.level}`, text: c.text, 'aria-hidden': 'true' }),
      el('span', { class: 'an-chapter-name', text: `${c.subject} · ${c.chapter}` }),
      el('span', { class: 'an-chapter-hint', text: c.hint }),
      el('button', { class: 'lv-btn an-practise', type: 'button', text: practiseCaption,
        'aria-label': `${practiseCaption}：${c.subject} · ${c.chapter}`, dataset: { index: String(c.index) } }))));
    return el('section', { class: 'an-chapter-box' }, el('h3', { text: title }),
      items.length ? list : el('p', { class: 'an-empty', id: `${id}Empty`, text: empty }));
  }
  function drawWeak(w) {
    weak.replaceChildren(
      chapterList('lstWeakest', w.weakestTitle, w.weakest, w.weakestEmpty, w.practise),
      chapterList('lstUnopened', w.unopenedTitle, w.unopened, w.unopenedEmpty, w.practise));
  }
  weak.addEventListener('click', (e) => {
    const b = e.target.closest('.an-practise');
    if (b) practise('chapter', Number(b.dataset.index));
  });

  // --- The exam plan --------------------------------------------------------------

  const plan = boxes.plan;
  const edtExamDate = el('input', { id: 'edtExamDate', type: 'text', inputmode: 'numeric', placeholder: '例如 2027-05-22', autocomplete: 'off' });
  const edtTarget = el('input', { id: 'edtTarget', type: 'text', inputmode: 'numeric', autocomplete: 'off' });
  const btnSavePlan = el('button', { id: 'btnSavePlan', class: 'lv-btn', type: 'button' });
  const lblQuota = el('p', { id: 'lblQuota', class: 'an-quota', 'aria-live': 'polite' });
  const lblDays = el('p', { id: 'lblDays', class: 'an-days' });
  const lblDetail = el('p', { id: 'lblPlanDetail', class: 'an-detail' });
  const btnToday = el('button', { id: 'btnToday', class: 'lv-btn lv-default', type: 'button' });
  const canvas = el('canvas', { id: 'chtForecast', role: 'img' });
  const chartBox = el('div', { class: 'an-forecast' }, canvas);
  const notes = el('ul', { id: 'lstNotes', class: 'an-notes', 'aria-live': 'polite' });
  const lblDate = el('label', { for: 'edtExamDate' });
  const lblTarget = el('label', { for: 'edtTarget' });
  const planTools = el('div', { class: 'an-tools' });
  plan.append(
    el('div', { class: 'an-plan-top' },
      el('div', { class: 'an-plan-form' }, lblDate, edtExamDate, lblTarget, edtTarget, btnSavePlan),
      el('div', { class: 'an-plan-quota' }, lblQuota, lblDays, lblDetail, btnToday)),
    el('div', { class: 'an-study-head' }, el('p', { class: 'an-study-title', id: 'lblForecastTitle' }), planTools),
    chartBox, notes);
  async function savePlan() {
    const s = await call('analyse.plan', { date: edtExamDate.value, target: edtTarget.value });
    if (s) show(s);
    else edtExamDate.focus();
  }
  btnSavePlan.addEventListener('click', savePlan);
  btnToday.addEventListener('click', () => practise('today', 0));

  async function drawForecast(p) {
    const Chart = await chartLibrary();
    const c = p.chart;
    canvas.setAttribute('aria-label', `${c.title}。${p.notes.join('')}`);
    if (!Chart) return;
    const line = (points) => points.map((q) => ({ x: q.x, y: q.y }));
    const ahead = (a) => (a ? [a.from, a.to] : []);
    const xs = [...c.coverage, ...c.accuracy].map((q) => q.x);
    const first = xs.length ? Math.min(...xs) : c.today;
    const last = c.examDate || (xs.length ? Math.max(...xs) : c.today + 1);
    const datasets = [
      { label: c.labels.coverage, data: line(c.coverage), borderColor: '#2563eb', backgroundColor: '#2563eb' },
      { label: c.labels.accuracy, data: line(c.accuracy), borderColor: '#ea580c', backgroundColor: '#ea580c' },
      { label: c.labels.coverageAhead, data: line(ahead(c.coverageAhead)), borderColor: '#2563eb', backgroundColor: '#2563eb', borderDash: [6, 4] },
      { label: c.labels.accuracyAhead, data: line(ahead(c.accuracyAhead)), borderColor: '#ea580c', backgroundColor: '#ea580c', borderDash: [6, 4] },
      { label: c.labels.coverageTarget, data: [{ x: first, y: 100 }, { x: last, y: 100 }], borderColor: '#93c5fd', backgroundColor: '#93c5fd', borderDash: [2, 3], pointRadius: 0 },
      { label: c.labels.accuracyTarget, data: [{ x: first, y: c.target }, { x: last, y: c.target }], borderColor: '#fdba74', backgroundColor: '#fdba74', borderDash: [2, 3], pointRadius: 0 },
    ];
    if (c.examDate) datasets.push({ label: c.labels.exam, data: [{ x: c.examDate, y: 0 }, { x: c.examDate, y: 100 }], borderColor: '#dc2626', backgroundColor: '#dc2626', borderDash: [4, 4], pointRadius: 0 });
    // Marks on the points only while they can be told apart.
    for (const d of datasets) Object.assign(d, { borderWidth: 2, tension: 0, fill: false, pointRadius: d.pointRadius ?? (d.data.length > 40 ? 0 : 2) });
    if (forecast) forecast.destroy();
    forecast = new Chart(canvas, {
      type: 'line',
      data: { datasets },
      options: {
        animation: false, responsive: true, maintainAspectRatio: false, parsing: false,
        plugins: {
          legend: { position: 'bottom', labels: { usePointStyle: true, pointStyle: 'line', boxWidth: 24, font: { size: 11 } } },
          title: { display: false, text: c.title, align: 'start', font: { size: 13, weight: 'bold' } },
          tooltip: { callbacks: { title: (items) => dayLabel(items[0].parsed.x), label: (item) => `${item.dataset.label}：${item.parsed.y.toFixed(1)}%` } },
        },
        scales: {
          x: { type: 'linear', min: first - 1, max: last + 1, ticks: { callback: (v) => dayLabel(v), maxTicksLimit: 8, precision: 0 } },
          y: { min: 0, max: 100, ticks: { callback: (v) => `${v}%` } },
        },
      },
      plugins: [{ id: 'anWhite', beforeDraw(ch) { ch.ctx.save(); ch.ctx.fillStyle = '#fff'; ch.ctx.fillRect(0, 0, ch.width, ch.height); ch.ctx.restore(); } }],
    });
  }

  function drawPlan(p, labels) {
    lblDate.textContent = p.edtExamDate.label;
    lblTarget.textContent = p.edtTarget.label;
    edtExamDate.value = p.edtExamDate.value;
    edtTarget.value = String(p.edtTarget.value);
    btnSavePlan.textContent = p.btnSavePlan.caption;
    lblQuota.textContent = p.quota.text;
    lblDays.textContent = p.quota.days;
    lblDetail.textContent = p.quota.detail;
    btnToday.textContent = p.btnToday.caption;
    btnToday.disabled = !p.btnToday.enabled;
    document.getElementById('lblForecastTitle').textContent = p.chart.title;
    notes.replaceChildren(...p.notes.map((n) => el('li', { text: n })));
    // The picture carries its title, which the page shows above the chart.
    const picture = () => {
      forecast.options.plugins.title.display = true;
      forecast.update('none');
      const url = forecast.toBase64Image('image/png');
      forecast.options.plugins.title.display = false;
      forecast.update('none');
      return url;
    };
    const png = () => forecast && download(labels.forecastFile, picture());
    const print = () => forecast && printOnly(p.chart.title, el('div', {},
      el('img', { src: picture(), alt: p.chart.title }),
      el('ul', {}, ...p.notes.map((n) => el('li', { text: n })))));
    planTools.replaceChildren(...toolbar('Forecast', labels, png, print).children);
  }

  function show(s) {
    state = s;
    drawMastery(s.mastery, s.save);
    drawWeak(s.weak);
    drawPlan(s.plan, s.save);
    if (!boxes.plan.hidden) drawForecast(s.plan);
  }

  return {
    show,
    savePlan,
    // The forecast is drawn once its page is shown, so that it has a size.
    shown(id) {
      if (id === 'plan' && state) drawForecast(state.plan);
    },
    destroy() {
      if (forecast) forecast.destroy();
      if (mapChart) mapChart.destroy();
      forecast = mapChart = null;
    },
  };
}
