// The fixed parts of the page `rbac report --html` writes: its style sheet and its script.  Neither
// holds any text from the databases (those are written into the page as escaped HTML), so the
// page's Content-Security-Policy can name both by their SHA-256 and allow nothing else.
#ifndef RBAC_TOOL_REPORT_PAGE_H
#define RBAC_TOOL_REPORT_PAGE_H

namespace rbac_tool::report_page {

inline constexpr char kStyle[] = R"css(
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1f2328; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .4em; border-bottom: 1px solid #d0d7de; }
table { border-collapse: collapse; }
th, td { border: 1px solid #d0d7de; padding: 3px 7px; text-align: left; vertical-align: top; }
th { background: #f6f8fa; }
code, .mono { font-family: ui-monospace, monospace; }
.files td:first-child { font-weight: 600; }
#heatmap td.cell { cursor: pointer; text-align: center; min-width: 5.5em; font-variant-numeric: tabular-nums; }
#heatmap td.cell:focus { outline: 3px solid #0969da; }
#heatmap td.cell[aria-pressed="true"] { outline: 3px solid #1f2328; }
#heatmap th.area { white-space: nowrap; }
#heatmap th.added { background: #dafbe1; }
#heatmap td.changed::after { content: " \25C6"; color: #cf222e; }
.yes.h4 { background: #1a7f37; color: #fff; }
.yes.h3 { background: #4ac26b; }
.yes.h2 { background: #8ddb8c; }
.yes.h1 { background: #c6f0c2; }
.priv.h4 { background: #bf8700; color: #fff; }
.priv.h3 { background: #d4a72c; }
.priv.h2 { background: #eac54f; }
.priv.h1 { background: #fae17d; }
.no { background: #eaeef2; color: #57606a; }
.error { background: #cf222e; color: #fff; }
.legend span { display: inline-block; padding: 2px 8px; margin-right: 6px; border: 1px solid #d0d7de; }
section.detail { margin-top: 1em; padding: .6em 1em; border: 2px solid #1f2328; }
section.detail h3 { margin: 0 0 .5em; font-size: 1.1em; }
tr.a-yes td.answer { color: #1a7f37; font-weight: 600; }
tr.a-yes-with-privilege td.answer { color: #9a6700; font-weight: 600; }
tr.a-no td.answer { color: #57606a; }
tr.a-error td.answer { color: #cf222e; font-weight: 600; }
tr.changed td { background: #fff8c5; }
.change-gained { color: #1a7f37; }
.change-lost { color: #cf222e; }
.none { color: #57606a; font-style: italic; }
#test-result { margin-top: 2em; border-top: 1px dashed #57606a; }
)css";

// Opens a cell's commands on a click (or Enter or Space), one cell at a time.  For the browser
// test, a fragment #test-click=AREA/ROLE clicks that cell once the page is loaded and writes what
// the browser then shows into a list #test-result: the number of heat-map cells, the clicked
// cell's class, computed background colour and label, the page's script and image elements and
// title (a database text that became markup would add to them), and the commands of the rows
// actually laid out on the page.
inline constexpr char kScript[] = R"js(
(function () {
  'use strict';
  var cells = Array.prototype.slice.call(document.querySelectorAll('#heatmap td.cell'));
  var details = Array.prototype.slice.call(document.querySelectorAll('section.detail'));
  function open(cell) {
    details.forEach(function (d) { d.hidden = true; });
    cells.forEach(function (c) { c.setAttribute('aria-pressed', 'false'); });
    var d = document.getElementById(cell.getAttribute('data-detail'));
    if (d) {
      d.hidden = false;
      cell.setAttribute('aria-pressed', 'true');
    }
  }
  cells.forEach(function (c) {
    c.addEventListener('click', function () { open(c); });
    c.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); open(c); }
    });
  });

  var m = /^#test-click=(.*)$/.exec(window.location.hash);
  if (!m) return;
  var wanted = decodeURIComponent(m[1]);
  var slash = wanted.indexOf('/');
  var area = wanted.slice(0, slash), role = wanted.slice(slash + 1);
  var target = null;
  cells.forEach(function (c) {
    if (c.getAttribute('data-area') === area && c.getAttribute('data-role') === role) target = c;
  });
  var out = document.createElement('ul');
  out.id = 'test-result';
  function put(name, value) {
    var li = document.createElement('li');
    li.setAttribute('data-check', name);
    li.textContent = name + '=' + value;
    out.appendChild(li);
  }
  put('cells', cells.length);
  put('scripts', document.scripts.length);
  put('images', document.images.length);
  put('title', document.title);
  put('found', target !== null);
  if (target !== null) {
    target.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    put('class', target.className);
    put('colour', window.getComputedStyle(target).backgroundColor);
    put('label', target.textContent);
    put('pressed', target.getAttribute('aria-pressed'));
  }
  var shown = [];
  document.querySelectorAll('section.detail tr[data-command]').forEach(function (r) {
    if (r.getClientRects().length > 0) shown.push(r.getAttribute('data-command'));
  });
  put('shown-count', shown.length);
  shown.forEach(function (s) { put('shown', s); });
  document.body.appendChild(out);
})();
)js";

}  // namespace rbac_tool::report_page

#endif  // RBAC_TOOL_REPORT_PAGE_H
