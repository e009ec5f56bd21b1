// frmAnalyse.js: the progress analysis window "统计分析（正确率曲线）" — the
// subject tabs (tbcSubject), the days with their rate and the average on the
// left (lvRightRate), and the line of the daily rates (Chart1) in Panel2.
// The program computes every figure and caption; this view draws them and
// sends the chosen tab. The line is saved as a picture and printed as the
// other charts of the window are (common/study.js).

import { call, el, findForm } from '../host.js';
import { download, printOnly, renderStudy, toolbar } from './common/study.js';
import { useStyleSheet } from './common/stylesheet.js';

// The chart library is installed with the program, beside the views; its
// file defines the global Chart. Without it the window still lists the rates.
let chartLoaded = null;
function useChartLibrary() {
  if (!chartLoaded) {
    chartLoaded = import(new URL('../lib/chart.umd.js', import.meta.url).href)
      .then(() => globalThis.Chart || null, () => null);
  }
  return chartLoaded;
}

/// An axis value in the pattern "00.##%": at least two integer digits, up to
/// two decimals without trailing zeros, then "%" (the values are percents).
export function formatAxisLabel(value) {
  const rounded = Math.round(Number(value) * 100) / 100;
  const [int, frac] = Math.abs(rounded).toFixed(2).split('.');
  const decimals = frac.replace(/0+$/, '');
  const sign = rounded < 0 ? '-' : '';
  return `${sign}${int.padStart(2, '0')}${decimals ? `.${decimals}` : ''}%`;
}

// Alternating bands between the grid lines of the left axis, drawn under
// the grid and the line.
const gridBands = {
  id: 'lvGridBands',
  beforeDraw(chart, _args, options) {
    const y = chart.scales.y;
    const area = chart.chartArea;
    if (!y || !area || y.ticks.length < 2) return;
    const ctx = chart.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    ctx.clip();
    for (let i = 0; i + 1 < y.ticks.length; i++) {
      const top = y.getPixelForValue(y.ticks[i + 1].value);
      const bottom = y.getPixelForValue(y.ticks[i].value);
      ctx.fillStyle = i % 2 === 0 ? options.color : '#ffffff';
      ctx.fillRect(area.left, top, area.right - area.left, bottom - top);
    }
    ctx.restore();
  },
};

export default async function render(form, state) {
  await useStyleSheet('analyse.css');
  form.el.classList.add('an-window');
  form.body.classList.add('an-body');

  // A viewer only: no OK, and Cancel closes.
  if (form.btnOK) form.btnOK.hidden = true;
  if (form.btnCancel) {
    form.btnCancel.textContent = state.btnCancelCaption;
    form.btnCancel.classList.add('lv-default');
  }

  const tabs = el('div', { class: 'an-tabs', role: 'tablist', 'aria-label': '科目' });
  const head = el('tr');
  const rows = el('tbody');
  const table = el('table', { class: 'an-table' },
    el('colgroup', {}, ...state.list.columns.map((c) => {
      const col = el('col');
      col.style.width = `${c.width}px`;
      return col;
    })),
    el('thead', {}, head), rows);
  for (const c of state.list.columns) head.append(el('th', { scope: 'col', text: c.caption }));
  const list = el('div', { id: 'lvRightRate', class: 'an-list', tabindex: '0', role: 'grid', 'aria-readonly': 'true' }, table);
  // The columns keep their widths; the list grows by its scroll bar rather
  // than taking the bar's room from the last column ("100.00%").
  table.style.width = `${state.list.columns.reduce((sum, c) => sum + c.width, 0)}px`;
  list.style.minWidth = `${state.list.width}px`;
  const canvas = el('canvas', { id: 'Chart1', role: 'img' });
  const chartBox = el('div', { class: 'an-chart' }, canvas);
  const rateTools = toolbar('Rate', state.save, () => saveRateChart(), () => printRateChart());
  rateTools.classList.add('an-rate-tools');
  const panel2 = el('div', { id: 'Panel2', class: 'an-panel2' }, rateTools, chartBox);
  const page = el('div', { class: 'an-page', role: 'tabpanel' }, list, panel2);
  const tbcSubject = el('div', { id: 'tbcSubject', class: 'an-tbc' }, tabs, page);

  // --- The window's pages: the line of daily rates, and beside it the
  // mastery map, the weakest chapters and the exam plan -------------------

  const pageList = state.pages || [{ id: 'rate', caption: '' }];
  const pgTabs = el('div', { id: 'pgcAnalyse', class: 'an-pgtabs', role: 'tablist', 'aria-label': '页面' });
  const pageBoxes = {};
  for (const p of pageList) {
    pageBoxes[p.id] = p.id === 'rate' ? tbcSubject : el('div', { id: `pg${p.id[0].toUpperCase()}${p.id.slice(1)}`, class: 'an-study-page', role: 'tabpanel', tabindex: '-1' });
    pageBoxes[p.id].hidden = true;
  }
  const rateSize = { width: form.body.style.width, height: form.body.style.height };
  let study = null;
  let shownPage = null;
  const studyView = renderStudy({
    boxes: pageBoxes,
    form,
    call: (op, args) => call(op, { window: form.id, ...args }),
    findForm,
    chartLibrary: useChartLibrary,
  });
  async function showPage(id, focus = false) {
    if (!pageBoxes[id]) return;
    if (id !== 'rate' && !study) {
      study = await call('analyse.study', { window: form.id });
      if (!study) return;
      studyView.show(study);
    }
    shownPage = id;
    const shown = pageList.find((p) => p.id === id);
    if (shown && shown.windowCaption) form.caption = shown.windowCaption;
    for (const [pid, box] of Object.entries(pageBoxes)) box.hidden = pid !== id;
    for (const b of pgTabs.children) {
      const on = b.dataset.page === id;
      b.classList.toggle('an-tab-active', on);
      b.setAttribute('aria-selected', String(on));
      b.tabIndex = on ? 0 : -1;
    }
    // The pages beside the line need more room than the list and the line.
    form.body.style.width = id === 'rate' ? rateSize.width : '900px';
    // The strip of pages comes on top of the line's own room.
    form.body.style.height = id === 'rate' ? `calc(${rateSize.height} + ${pgTabs.offsetHeight + 6}px)` : '520px';
    form.body.classList.toggle('an-body-wide', id !== 'rate');
    if (id !== 'rate') studyView.shown(id);
    if (focus) pgTabs.querySelector(`[data-page="${id}"]`).focus();
  }
  if (pageList.length > 1) {
    pgTabs.append(...pageList.map((p) => el('button', {
      class: 'an-tab an-pgtab', type: 'button', role: 'tab', dataset: { page: p.id }, text: p.caption,
      'aria-selected': 'false', tabindex: '-1',
    })));
    pgTabs.addEventListener('click', (e) => {
      const b = e.target.closest('.an-pgtab');
      if (b) showPage(b.dataset.page);
    });
    pgTabs.addEventListener('keydown', (e) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
      if (!step) return;
      e.preventDefault();
      const ids = pageList.map((p) => p.id);
      showPage(ids[(ids.indexOf(shownPage) + step + ids.length) % ids.length], true);
    });
    form.body.append(pgTabs);
  }
  form.body.append(...Object.values(pageBoxes));
  // Enter on the plan page saves the plan and keeps the window; elsewhere
  // it does what it always did.
  form.onOK = async () => {
    if (shownPage !== 'plan') return undefined;
    await studyView.savePlan();
    return false;
  };

  // --- The list: read-only, whole rows, the selection kept in view ---------

  let itemIndex = -1;
  function select(i) {
    const all = rows.children;
    if (!all.length) return;
    itemIndex = Math.max(0, Math.min(all.length - 1, i));
    for (let r = 0; r < all.length; r++) {
      all[r].classList.toggle('an-selected', r === itemIndex);
      all[r].setAttribute('aria-selected', String(r === itemIndex));
    }
    all[itemIndex].scrollIntoView({ block: 'nearest' });
  }
  rows.addEventListener('mousedown', (e) => {
    const tr = e.target.closest('tr');
    if (tr) select([...rows.children].indexOf(tr));
  });
  list.addEventListener('keydown', (e) => {
    const page = Math.max(1, Math.floor(list.clientHeight / 22) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    if (e.key in moves) select(itemIndex < 0 ? 0 : itemIndex + moves[e.key]);
    else if (e.key === 'Home') select(0);
    else if (e.key === 'End') select(rows.children.length - 1);
    else return;
    e.preventDefault();
  });

  // --- The chart -------------------------------------------------------------

  const Chart = await useChartLibrary();
  let chart = null;
  if (!Chart) {
    chartBox.replaceChildren(el('div', { class: 'an-nochart', text: '图表组件未安装，无法显示正确率曲线。' }));
    for (const b of rateTools.children) b.disabled = true;
  }

  // The line as a picture: drawn on white, as the page shows it, rather than
  // on the canvas's transparent ground.
  function ratePicture() {
    const out = el('canvas');
    out.width = canvas.width;
    out.height = canvas.height;
    const ctx = out.getContext('2d');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, out.width, out.height);
    ctx.drawImage(canvas, 0, 0);
    return out.toDataURL('image/png');
  }
  function saveRateChart() {
    if (chart) download(state.save.file, ratePicture());
  }
  // The print holds the line and the list of days beside it.
  function printRateChart() {
    if (!chart) return;
    const days = table.cloneNode(true);
    days.classList.add('an-print-table');
    days.style.width = '';
    printOnly(state.save.title, el('div', {}, el('img', { src: ratePicture(), alt: chart.options.plugins.title.text }), days));
  }

  function drawChart(c) {
    canvas.setAttribute('aria-label', c.title);
    if (!Chart) return;
    const points = c.points.map((p) => ({ x: p.x, y: p.y }));
    // A lone day would be an invisible line of one point: mark it.
    const radius = points.length === 1 ? 3 : 0;
    // Without a day the axis spans the whole scale rather than 0 to 1.
    const range = points.length ? {} : { min: 0, max: 100 };
    if (chart) {
      chart.data.datasets[0].data = points;
      chart.data.datasets[0].pointRadius = radius;
      chart.data.datasets[0].pointHoverRadius = radius;
      chart.options.plugins.title.text = c.title;
      delete chart.options.scales.y.min;
      delete chart.options.scales.y.max;
      Object.assign(chart.options.scales.y, range);
      chart.update();
      return;
    }
    const family = getComputedStyle(form.body).fontFamily;
    chart = new Chart(canvas, {
      type: 'line',
      data: {
        datasets: [{
          label: 'Series1',
          data: points,
          borderColor: '#d62728',
          backgroundColor: '#d62728',
          borderWidth: 2,
          pointRadius: radius,
          pointHoverRadius: radius,
          tension: 0,
          fill: false,
        }],
      },
      options: {
        animation: false,
        responsive: true,
        maintainAspectRatio: false,
        parsing: false,
        normalized: true,
        events: [], // no zoom, no hover marks
        layout: { padding: { right: 8 } },
        font: { family },
        plugins: {
          legend: { display: false },
          tooltip: { enabled: false },
          title: {
            display: true,
            text: c.title,
            align: 'start',
            color: '#1f2937',
            font: { family, size: 13, weight: 'bold' },
            padding: { top: 2, bottom: 8 },
          },
          lvGridBands: { color: c.bandColor },
        },
        scales: {
          x: { type: 'linear', display: false },
          y: {
            type: 'linear',
            ...range,
            grid: { color: '#c8ced8' },
            border: { color: '#8a96a8' },
            ticks: { color: '#374151', font: { family, size: 11 }, callback: (v) => formatAxisLabel(v) },
          },
        },
      },
      plugins: [gridBands],
    });
  }

  // --- Showing a state -------------------------------------------------------

  function show(s) {
    if (!s) return;
    form.caption = s.caption;
    tabs.replaceChildren(...s.tabs.map((name, i) => el('button', {
      class: `an-tab${i === s.tabIndex ? ' an-tab-active' : ''}`,
      type: 'button',
      role: 'tab',
      'aria-selected': String(i === s.tabIndex),
      tabindex: i === s.tabIndex ? '0' : '-1',
      dataset: { index: String(i) },
      text: name,
    })));
    rows.replaceChildren(...s.list.rows.map((r, i) => el('tr', {
      class: i === s.list.rows.length - 1 ? 'an-average' : '',
      'aria-selected': 'false',
    }, el('td', { text: r.caption }), el('td', { text: r.subItem }))));
    itemIndex = -1;
    if (s.list.itemIndex >= 0) select(s.list.itemIndex);
    list.scrollTop = 0;
    drawChart(s.chart);
  }

  let shownTab = state.tabIndex;
  let busy = Promise.resolve();
  async function choose(i) {
    if (i === shownTab) return;
    shownTab = i;
    busy = busy.then(async () => {
      const s = await call('analyse.change', { window: form.id, tab: i });
      if (s) show(s);
      shownTab = s ? s.tabIndex : shownTab;
    });
    await busy;
  }
  tabs.addEventListener('click', (e) => {
    const tab = e.target.closest('.an-tab');
    if (tab) choose(Number(tab.dataset.index));
  });
  tabs.addEventListener('keydown', (e) => {
    const count = tabs.children.length;
    const step = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
    if (!step || !count) return;
    e.preventDefault();
    const next = (shownTab + step + count) % count;
    choose(next).then(() => tabs.children[shownTab] && tabs.children[shownTab].focus());
  });

  show(state);
  if (state.study) {
    study = state.study;
    studyView.show(study);
  }
  await showPage(state.page && pageBoxes[state.page] ? state.page : 'rate');

  form.onClose = () => {
    if (chart) chart.destroy();
    chart = null;
    studyView.destroy();
  };
}
