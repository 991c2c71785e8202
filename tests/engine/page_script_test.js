// The page script's logic in Node.js over a small DOM fixture:
//   node page_script_test.js <path of QV.js>
// Exits with 1 and names the failed checks when any fails.
"use strict";
const fs = require("fs");
const vm = require("vm");

let failures = 0;
function check(name, actual, expected) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a !== e) {
    failures++;
    console.error("FAILED " + name + ": got " + a + ", expected " + e);
  }
}

// ------------------------------------------------------------ DOM fixture
class Node {
  constructor(type, name) {
    this.nodeType = type;
    this.tagName = name ? name.toUpperCase() : undefined;
    this.localName = name;
    this.childNodes = [];
    this.parentNode = null;
    this.attributes = {};
    this.style = { getPropertyValue: () => "" };
    this.textContent = "";
    this.box = { left: 0, top: 0, width: 0, height: 0 };
    this.computed = {};
  }
  appendChild(c) { c.parentNode = this; this.childNodes.push(c); return c; }
  insertBefore(c, ref) { c.parentNode = this; this.childNodes.splice(this.childNodes.indexOf(ref), 0, c); return c; }
  removeChild(c) { this.childNodes.splice(this.childNodes.indexOf(c), 1); c.parentNode = null; return c; }
  setAttribute(k, v) { this.attributes[k] = String(v); }
  getAttribute(k) { return k in this.attributes ? this.attributes[k] : null; }
  hasAttribute(k) { return k in this.attributes; }
  getBoundingClientRect() { return this.box; }
}
function el(name, attrs, ...kids) {
  const n = new Node(1, name);
  Object.assign(n.attributes, attrs || {});
  kids.forEach(k => n.appendChild(typeof k === "string" ? Object.assign(new Node(3), { textContent: k }) : k));
  return n;
}
function all(root, name) {
  const out = [];
  (function walk(n) { n.childNodes.forEach(c => { if (c.nodeType === 1 && c.localName === name) out.push(c); walk(c); }); })(root);
  return out;
}

function makePage() {
  const doc = new Node(9);
  const listeners = {};
  const style0 = el("style", {}, "p { color: red }");
  const link = el("link", { rel: "stylesheet", href: "http://a.test/site.css" });
  const target = el("div", { id: "t" }, "text", el("span"));
  const odd = el("my_tag.x");
  const weird = el("svg:rect");
  const head = el("head", {}, style0, link);
  const body = el("body", {}, "  ", el("p"), target, odd);
  const html = el("html", {}, head, body);
  doc.appendChild(html);
  Object.assign(doc, {
    documentElement: html, body, head, baseURI: "http://a.test/page.html",
    createElement: name => el(name),
    getElementsByTagName: name => all(doc, name),
    addEventListener: (type, fn) => { listeners[type] = fn; },
    elementFromPoint: (x, y) => { doc.lastPoint = [x, y]; return target.childNodes[1]; },
  });
  html.scrollWidth = 1200; html.scrollHeight = 900; body.scrollWidth = 1000; body.scrollHeight = 3000;
  target.box = { left: 10, top: 20, width: 100, height: 50 };
  target.computed = {
    "margin-top": "1px", "margin-right": "2px", "margin-bottom": "3px", "margin-left": "4px",
    "padding-top": "5px", "padding-right": "6px", "padding-bottom": "7px", "padding-left": "8px",
    "border-top-width": "9px", "border-right-width": "10px", "border-bottom-width": "11px", "border-left-width": "12px",
  };
  void weird;
  return { doc, listeners, html, body, target, style0, link, odd };
}

function inject(page, extra) {
  const logged = [];
  const windowListeners = {};
  const window = Object.assign({
    document: page.doc,
    console: { log: (...a) => logged.push(a.join(" ")), info() {}, warn() {}, error() {}, debug() {} },
    getComputedStyle: n => ({ getPropertyValue: k => n.computed[k] || "0px" }),
    pageXOffset: 0, pageYOffset: 0, URL,
    addEventListener: (type, fn) => { windowListeners[type] = fn; },
  }, extra || {});
  window.window = window;
  vm.createContext(window);
  const source = fs.readFileSync(process.argv[2], "utf8");
  return { window, windowListeners, logged, run: () => vm.runInContext(source, window) };
}

// ------------------------------------------------------------------ checks
{
  const page = makePage();
  const w = inject(page);
  check("injection answers OK", w.run(), "OK");
  const QV = w.window._QV;
  w.window.console.log("first", 1);
  check("second injection answers OK", w.run(), "OK");
  check("the object stays", w.window._QV === QV, true);
  w.window.console.log("second");
  check("the page's own console still works", w.logged, ["first 1", "second"]);
  check("console drains", QV.console.getConsoleLogStr(), "log::1::first 1:||:log::2::second");
  check("console second poll is empty", QV.console.getConsoleLogStr(), "");

  // Routes as the engine's model writes them: element positions only.
  check("route of the div", QV.env.routeOf(page.target), "/html:0/body:1/div:1");
  check("route of an odd tag", QV.env.routeOf(page.odd), "/html:0/body:1/my_tag.x:2");
  const cases = [
    ["/html:0/body:1/div:1", page.target],
    ["  /HTML:0/Body:1/DIV:1 ", page.target],
    ["/*:0/*:1/*:1", page.target],
    ["/", page.doc],
    ["/html:0/body:1/p:1", null],
    ["/html:0/body:9", null],
    ["html:0", null],
    ["/html:x", null],
    ["/html:0/body:1/div:1/@0", page.target.childNodes[0]],
  ];
  cases.forEach(([route, node]) => check("nodeOf " + route, QV.env.nodeOf(route) === node, true));
  check("element on point", QV.env.findElementOnPoint(1, 2), "/html:0/body:1/div:1/span:0");
  check("point at zoom 1", page.doc.lastPoint, [1, 2]);
  // The engine's pixels become CSS pixels at the zoom the engine names;
  // a zoom that is no positive number counts as 1.
  [[2, [50, 20]], [0.5, [200, 80]], [0, [100, 40]], ["x", [100, 40]], [-2, [100, 40]]].forEach(([zoom, point]) => {
    w.window.__qvPageZoom = zoom;
    QV.env.findElementOnPoint(100, 40);
    check("point at zoom " + zoom, page.doc.lastPoint, point);
  });
  delete w.window.__qvPageZoom;
  check("document size", QV.env.documentSizeStr(), "1200,3000");
  check("box model", QV.css.getBoxModelStr("/html:0/body:1/div:1"),
        "size: 100 50 offset: 10 20 margin: 1 2 3 4 padding: 5 6 7 8 border: 9 10 11 12");
  check("box model of nothing", QV.css.getBoxModelStr("/nope"), "");

  // Selection: each pick reported once.
  QV.inspector.start();
  page.listeners.click({ target: page.target, preventDefault() {}, stopPropagation() {} });
  check("pick reported", QV.inspector.getLastSelectedElement(), "/html:0/body:1/div:1");
  check("pick reported once", QV.inspector.getLastSelectedElement(), "");
  page.listeners.click({ target: page.odd, ctrlKey: true, preventDefault() {}, stopPropagation() {} });
  check("pick with a modifier", QV.inspector.getLastSelectedElement(), "#/html:0/body:1/my_tag.x:2");
  // The pointer over an element reports it as hovered; a pick not taken yet
  // stays when the pointer moves on.
  page.listeners.mouseover({ target: page.odd });
  page.listeners.mouseover({ target: page.target });
  check("hover reported", QV.inspector.getLastSelectedElement(), "#/html:0/body:1/div:1");
  check("hover reported once", QV.inspector.getLastSelectedElement(), "");
  page.listeners.click({ target: page.target, preventDefault() {}, stopPropagation() {} });
  page.listeners.mouseover({ target: page.odd });
  check("a pick outlives the next hover", QV.inspector.getLastSelectedElement(), "/html:0/body:1/div:1");
  // The pick's outline shows until inspecting stops; the program marks the
  // element picked in every engine alike then (drawOutline).
  const outline = kind => all(page.doc, "div").find(d => d.getAttribute("data-qv-outline") === kind);
  check("the pick's outline shows", outline("inspect").style.display, "block");
  QV.inspector.stop();
  check("stopping hides the pick's outline", outline("inspect").style.display, "none");
  check("and the hover's", outline("hover").style.display, "none");
  page.listeners.click({ target: page.target });
  page.listeners.mouseover({ target: page.odd });
  check("no pick after stop", QV.inspector.getLastSelectedElement(), "");

  // The program's mark follows its element wherever the page is laid out
  // anew: a resized window (a zoom resizes it too) and every style change
  // through _QV.css; a hidden mark, or one of an element gone from the
  // page, stays hidden.
  const mark = () => {
    const box = outline("mark");
    return box.style.display === "none" ? "hidden" : [box.style.left, box.style.top, box.style.width].join(" ");
  };
  // The window's resize listener, when the script added one.
  const resize = () => (w.windowListeners.resize || (() => {}))();
  page.html.contains = node => { for (; node; node = node.parentNode) if (node === page.html) return true; return false; };
  QV.inspector.drawOutline("/html:0/body:1/div:1");
  check("the mark at its element", mark(), "10px 20px 100px");
  const moves = [
    ["a resize", resize, { left: 30, top: 20, width: 80, height: 50 }, "30px 20px 80px"],
    ["a style block changed", () => QV.css.changeStyleBlock(0, "div { margin: 5px }"),
     { left: 15, top: 25, width: 80, height: 50 }, "15px 25px 80px"],
    ["a sheet changed", () => QV.css.changeStyleSheet("http://a.test/site.css", "div { margin: 0 }"),
     { left: 10, top: 20, width: 90, height: 50 }, "10px 20px 90px"],
    ["an inline style changed", () => QV.css.changeInline("/html:0/body:1/div:1", "margin-left: 40px"),
     { left: 50, top: 20, width: 90, height: 50 }, "50px 20px 90px"],
  ];
  moves.forEach(([name, relayout, box, expected]) => {
    page.target.box = box;
    relayout();
    check("the mark follows " + name, mark(), expected);
  });
  QV.inspector.hideOutline();
  resize();
  check("a hidden mark stays hidden", mark(), "hidden");
  QV.inspector.drawOutline("/html:0/body:1/div:1");
  page.body.removeChild(page.target);
  resize();
  check("the mark of an element gone is hidden", mark(), "hidden");
  page.body.appendChild(page.target);
  resize();
  check("and stays hidden when it comes back", mark(), "hidden");
  page.body.removeChild(page.target);
  page.body.insertBefore(page.target, page.odd);
  page.target.box = { left: 10, top: 20, width: 100, height: 50 };

  // Style changes.
  QV.css.changeStyleBlock(0, "p { color: blue }");
  check("style block replaced", page.style0.textContent, "p { color: blue }");
  QV.css.changeStyleSheet("http://a.test/site.css", "body { margin: 0 }");
  const blocks = all(page.doc, "style");
  check("sheet replaced by one block", blocks.length, 2);
  check("link gone", page.link.parentNode, null);
  check("sheet text", blocks[1].textContent, "body { margin: 0 }");
  QV.css.changeStyleSheet("http://a.test/site.css", "body { margin: 1px }");
  check("sheet replaced again in place", all(page.doc, "style").length, 2);
  check("style block index ignores sheet blocks", (QV.css.changeStyleBlock(1, "x {}"), blocks[1].textContent),
        "body { margin: 1px }");
  QV.css.changeInline("/html:0/body:1/div:1", "color: \"red\"; content: '\\'';");
  check("inline style", page.target.getAttribute("style"), "color: \"red\"; content: '\\'';");
}
{
  // Whether the page's focus takes the scrolling keys itself.
  const page = makePage();
  const w = inject(page);
  w.run();
  const QV = w.window._QV;
  const input = type => { const n = el("input"); if (type) n.type = type; return n; };
  const scroller = (overflow, tall) => {
    const n = el("div");
    n.computed = { "overflow-y": overflow };
    n.clientHeight = 100;
    n.scrollHeight = tall ? 400 : 100;
    n.clientWidth = n.scrollWidth = 50;
    return n;
  };
  const rows = [
    ["nothing focused", null, "0"],
    ["the body", page.body, "0"],
    ["a plain element", page.target, "0"],
    ["a text field", input(), "1"],
    ["a search field", input("search"), "1"],
    ["a number field", input("NUMBER"), "1"],
    ["a radio button", input("radio"), "1"],
    ["a button", input("button"), "0"],
    ["a check box", input("checkbox"), "0"],
    ["a text area", el("textarea"), "1"],
    ["a list", el("select"), "1"],
    ["a frame", el("iframe"), "1"],
    ["an editable element", Object.assign(el("div"), { isContentEditable: true }), "1"],
    ["an element that scrolls its content", scroller("auto", true), "1"],
    ["a scrolling element with nothing to scroll", scroller("auto", false), "0"],
    ["an element whose overflow is hidden", scroller("hidden", true), "0"],
  ];
  rows.forEach(([name, focused, expected]) => {
    page.doc.activeElement = focused;
    check("focus takes keys: " + name, QV.env.focusTakesKeys(), expected);
  });
  page.doc.activeElement = page.body;
  page.doc.designMode = "on";
  check("focus takes keys: a document in design mode", QV.env.focusTakesKeys(), "1");
}
{
  // An engine that reports its console itself: the capture is silent.
  const page = makePage();
  const w = inject(page, { __qvNativeConsole: true });
  w.run();
  w.window.console.log("only once");
  check("native console: nothing captured", w.window._QV.console.getConsoleLogStr(), "");
  check("native console: the page's console still works", w.logged, ["only once"]);
}
{
  // The focus is told to the engine as it changes (and at injection when it
  // is on a field already): among the captured lines, or through the
  // engine's own console when it has one.
  for (const native of [false, true]) {
    const page = makePage();
    const later = [];
    const w = inject(page, Object.assign({ setTimeout: fn => later.push(fn) },
                                         native ? { __qvNativeConsole: true } : {}));
    page.doc.activeElement = el("textarea");
    w.run();
    const field = el("input");
    page.doc.activeElement = field;
    page.listeners.focusin();
    page.doc.activeElement = page.body;
    page.listeners.focusout();
    check("focus: told only once the blur has passed", later.length, 1);
    later.shift()();
    page.listeners.focusin();
    const told = ["\u0001_QV.focus:1", "\u0001_QV.focus:0"];
    if (native) {
      check("native console: the focus is told through it", w.logged, told);
      check("native console: nothing captured", w.window._QV.console.getConsoleLogStr(), "");
    } else {
      check("focus is told among the captured lines", w.window._QV.console.getConsoleLogStr(),
            "focus::1::" + told[0] + ":||:focus::2::" + told[1]);
    }
  }
}

if (failures) process.exit(1);
console.log("page script: all checks passed");
