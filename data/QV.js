// The page script: injected by the engine into every page of every browser
// engine, it offers the global object _QV through which the engine inspects
// and changes the page. Every call answers with plain text.
//
//   _QV.console.getConsoleLogStr()       "level::n::message" entries joined by ":||:",
//                                        only those since the last call
//   _QV.inspector.start() / stop()       the user picks elements with the mouse; stop
//                                        hides the hover and pick outlines (the program
//                                        marks what was picked in every engine alike)
//   _QV.inspector.getLastSelectedElement()
//                                        the route of a new pick ("#route" when it
//                                        was picked with a modifier), once; then ""
//   _QV.inspector.drawOutline(route)     outlines an element; the outline follows
//                                        it when the window is resized or a style
//                                        changes through _QV.css
//   _QV.inspector.hideOutline([kind, all])
//   _QV.env.findElementOnPoint(x, y)     the route of the deepest element at the
//                                        engine's pixel (x, y) of the page: an engine
//                                        that zooms the page itself names its zoom in
//                                        window.__qvPageZoom (CSS pixels are that many
//                                        times larger); without it the zoom is 1
//   _QV.env.documentSizeStr()            "width,height" of the whole document
//   _QV.env.focusTakesKeys()             "1" when the page's focus is on something that
//                                        takes the scrolling keys itself (a text field,
//                                        a list, an editable element, an element that
//                                        scrolls its own content, a frame whose page
//                                        cannot be seen into), else "0"
//                                        and is told to the engine whenever it changes
//                                        (see focus, below)
//   _QV.css.getBoxModelStr(route)        "size: W H offset: L T margin: t r b l
//                                        padding: t r b l border: t r b l"
//   _QV.css.changeStyleBlock(index, css) replaces the text of the page's index-th
//                                        <style> block
//   _QV.css.changeStyleSheet(uri, css)   replaces the style sheet at uri (a <link>
//                                        or an @import) by a block with css
//   _QV.css.changeInline(route, css)     replaces an element's style attribute
//
// Routes name elements as the engine's document model does: "/" the
// document, then one step per element, "<tag>:<n>" with the tag name in
// lower case (or "*" when it holds other characters than ASCII letters,
// digits, "-", "_", "." and ":") and n the element's position among its
// parent's element children, from 0. Reading a route ignores white space
// around it and the case of tag names, and takes "*" for any tag.
//
// Injection is idempotent: running this script again keeps the installed
// object (and the console lines it captured) and answers "OK" again.
//
// Console lines: console.log, info, warn, error and debug, and uncaught
// errors, are captured here for engines that cannot report console output
// themselves. An engine that reports console output on its own sets
// window.__qvNativeConsole = true before injecting this script: the capture
// then stays silent, so every line reaches the engine exactly once.
(function (global) {
  "use strict";
  if (global._QV && global._QV.version === 1) return "OK";

  var document = global.document;

  // ---------------------------------------------------------------- routes
  var SAFE_TAG = /^[A-Za-z0-9\-_.:]+$/;

  function elementChildren(node) {
    var out = [];
    var list = node.childNodes || [];
    for (var i = 0; i < list.length; i++) if (list[i].nodeType === 1) out.push(list[i]);
    return out;
  }

  function tagOf(element) {
    var name = String(element.localName || element.tagName || "").toLowerCase();
    return SAFE_TAG.test(name) ? name : "*";
  }

  function routeOf(node) {
    if (!node || node.nodeType !== 1) return "";
    var steps = [];
    for (var n = node; n && n.nodeType === 1; n = n.parentNode) {
      var parent = n.parentNode;
      if (!parent) return "";
      steps.unshift(tagOf(n) + ":" + elementChildren(parent).indexOf(n));
    }
    return "/" + steps.join("/");
  }

  function nodeOf(route) {
    var text = String(route == null ? "" : route).trim();
    if (text.charAt(0) !== "/") return null;
    if (text === "/") return document;
    var node = document;
    var steps = text.substring(1).split("/");
    for (var i = 0; i < steps.length; i++) {
      var step = steps[i];
      if (step.charAt(0) === "@") {
        var at = step.substring(1);
        if (!/^[0-9]+$/.test(at)) return null;
        node = (node.childNodes || [])[Number(at)] || null;
      } else {
        var colon = step.lastIndexOf(":");
        if (colon <= 0) return null;
        var tag = step.substring(0, colon).toLowerCase();
        var index = step.substring(colon + 1);
        if (!/^[0-9]+$/.test(index)) return null;
        var child = elementChildren(node)[Number(index)];
        if (!child || (tag !== "*" && tagOf(child) !== tag)) return null;
        node = child;
      }
      if (!node) return null;
    }
    return node;
  }

  // --------------------------------------------------------------- console
  var consoleLines = [];
  var consoleCounter = 0;
  var nativeConsole = global.__qvNativeConsole === true;

  function text(value) {
    if (typeof value === "string") return value;
    try {
      return value instanceof Error ? String(value) : JSON.stringify(value) || String(value);
    } catch (e) {
      return String(value);
    }
  }

  function capture(level, args) {
    if (nativeConsole) return;
    var parts = [];
    for (var i = 0; i < args.length; i++) parts.push(text(args[i]));
    consoleLines.push(level + "::" + ++consoleCounter + "::" + parts.join(" "));
    if (consoleLines.length > 1000) consoleLines.shift();
  }

  var console = global.console || (global.console = {});
  // What the engine's own console capture took in before this script.
  var nativeLog = console.log;
  ["log", "info", "warn", "error", "debug"].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      capture(level, arguments);
      if (typeof original === "function") return original.apply(console, arguments);
    };
  });
  if (typeof global.addEventListener === "function") {
    global.addEventListener("error", function (event) {
      capture("error", [event && event.message ? event.message : "Script error"]);
    });
  }

  // --------------------------------------------------------------- outline
  var outlines = {};

  function outlineBox(kind) {
    var box = outlines[kind];
    if (!box && document && document.createElement) {
      box = document.createElement("div");
      box.setAttribute("data-qv-outline", kind);
      var s = box.style;
      s.position = "absolute";
      s.pointerEvents = "none";
      s.zIndex = "2147483647";
      s.boxSizing = "border-box";
      s.border = kind === "inspect" ? "2px solid #d33" : "2px solid #36c";
      s.display = "none";
      outlines[kind] = box;
    }
    if (box && !box.parentNode && document.body) document.body.appendChild(box);
    return box;
  }

  function scrollOffset() {
    var e = document.documentElement || {};
    return {
      x: global.pageXOffset || e.scrollLeft || 0,
      y: global.pageYOffset || e.scrollTop || 0
    };
  }

  function drawOutlineOn(element, kind) {
    var box = outlineBox(kind);
    if (!box || !element || !element.getBoundingClientRect) return;
    var r = element.getBoundingClientRect();
    var o = scrollOffset();
    box.style.left = r.left + o.x + "px";
    box.style.top = r.top + o.y + "px";
    box.style.width = r.width + "px";
    box.style.height = r.height + "px";
    box.style.display = "block";
  }

  function hide(kind) {
    var box = outlines[kind];
    if (box) box.style.display = "none";
    if (kind === "mark") marked = null;
  }

  // The element the program marked: its outline follows it whenever the
  // page may have been laid out anew (the window resized, which a zoom
  // does too; a style changed through _QV.css).
  var marked = null;

  function redrawMark() {
    if (!marked) return;
    if (document.documentElement && document.documentElement.contains &&
        !document.documentElement.contains(marked)) {
      hide("mark");
      return;
    }
    drawOutlineOn(marked, "mark");
  }

  if (typeof global.addEventListener === "function") global.addEventListener("resize", redrawMark);

  // ------------------------------------------------------------- inspector
  var picking = false;
  var picked = "";

  function onPick(event) {
    if (!picking) return;
    var target = event.target;
    if (!target || target.nodeType !== 1 || target.hasAttribute && target.hasAttribute("data-qv-outline")) return;
    var route = routeOf(target);
    if (!route) return;
    picked = (event.ctrlKey || event.metaKey ? "#" : "") + route;
    if (event.preventDefault) event.preventDefault();
    if (event.stopPropagation) event.stopPropagation();
    drawOutlineOn(target, "inspect");
  }

  // The element under the pointer is reported as hovered ("#" before its
  // route) until it is taken; a pick not taken yet is never replaced by it.
  function onHover(event) {
    if (!picking || !event.target || event.target.nodeType !== 1) return;
    var target = event.target;
    drawOutlineOn(target, "hover");
    if (target.hasAttribute && target.hasAttribute("data-qv-outline")) return;
    var route = routeOf(target);
    if (route && (picked === "" || picked.charAt(0) === "#")) picked = "#" + route;
  }

  if (document && typeof document.addEventListener === "function") {
    document.addEventListener("click", onPick, true);
    document.addEventListener("mouseover", onHover, true);
  }

  // ------------------------------------------------------------------- css
  function styleBlocks() {
    var list = document.getElementsByTagName ? document.getElementsByTagName("style") : [];
    var out = [];
    for (var i = 0; i < list.length; i++) if (!list[i].hasAttribute || !list[i].hasAttribute("data-qv-sheet")) out.push(list[i]);
    return out;
  }

  function sameAddress(a, b) {
    try {
      return new URL(a, document.baseURI).href === new URL(b, document.baseURI).href;
    } catch (e) {
      return a === b;
    }
  }

  function replacementFor(uri) {
    var list = document.getElementsByTagName ? document.getElementsByTagName("style") : [];
    for (var i = 0; i < list.length; i++) {
      if (list[i].getAttribute && list[i].getAttribute("data-qv-sheet") === uri) return list[i];
    }
    return null;
  }

  function pixels(value) {
    var n = parseFloat(value);
    return isFinite(n) ? Math.round(n) : 0;
  }

  function edges(style, prefix, suffix) {
    return ["top", "right", "bottom", "left"].map(function (side) {
      return pixels(style.getPropertyValue(prefix + side + suffix));
    }).join(" ");
  }

  var QV = {
    version: 1,
    console: {
      getConsoleLogStr: function () {
        var all = consoleLines.join(":||:");
        consoleLines = [];
        return all;
      }
    },
    inspector: {
      start: function () {
        picking = true;
        picked = "";
      },
      stop: function () {
        picking = false;
        hide("hover");
        hide("inspect");
      },
      getLastSelectedElement: function () {
        var answer = picked;
        picked = "";
        return answer;
      },
      drawOutline: function (route) {
        var node = nodeOf(route);
        if (node && node.nodeType === 1) {
          drawOutlineOn(node, "mark");
          marked = node;
        } else {
          hide("mark");
        }
      },
      hideOutline: function (kind, all) {
        if (all) {
          Object.keys(outlines).forEach(hide);
        } else {
          hide(kind || "mark");
        }
      }
    },
    env: {
      findElementOnPoint: function (x, y) {
        var zoom = Number(global.__qvPageZoom);
        if (!(zoom > 0) || !isFinite(zoom)) zoom = 1;
        var element = document.elementFromPoint ? document.elementFromPoint(x / zoom, y / zoom) : null;
        while (element && element.hasAttribute && element.hasAttribute("data-qv-outline")) element = element.parentNode;
        return routeOf(element);
      },
      focusTakesKeys: function () {
        if (document.designMode === "on") return "1";
        var element = document.activeElement;
        if (!element || element === document.body || element === document.documentElement) return "0";
        if (element.isContentEditable) return "1";
        var name = String(element.localName || "").toLowerCase();
        if (name === "input") {
          var type = String(element.type || "text").toLowerCase();
          return /^(button|submit|reset|checkbox|image|file|color|hidden)$/.test(type) ? "0" : "1";
        }
        if (/^(textarea|select|iframe|frame|object|embed|video|audio)$/.test(name)) return "1";
        if (element.scrollHeight > element.clientHeight || element.scrollWidth > element.clientWidth) {
          var style = global.getComputedStyle ? global.getComputedStyle(element) : null;
          var scrolls = /^(auto|scroll)$/;
          if (style && (scrolls.test(style.getPropertyValue("overflow-y")) ||
                        scrolls.test(style.getPropertyValue("overflow-x"))))
            return "1";
        }
        return "0";
      },
      documentSizeStr: function () {
        var html = document.documentElement || {};
        var body = document.body || {};
        var width = Math.max(body.scrollWidth || 0, html.scrollWidth || 0);
        var height = Math.max(body.scrollHeight || 0, html.scrollHeight || 0);
        return width + "," + height;
      },
      routeOf: routeOf,
      nodeOf: nodeOf
    },
    css: {
      getBoxModelStr: function (route) {
        var node = nodeOf(route);
        if (!node || node.nodeType !== 1 || !global.getComputedStyle) return "";
        var style = global.getComputedStyle(node);
        var r = node.getBoundingClientRect();
        var o = scrollOffset();
        return "size: " + Math.round(r.width) + " " + Math.round(r.height) +
          " offset: " + Math.round(r.left + o.x) + " " + Math.round(r.top + o.y) +
          " margin: " + edges(style, "margin-", "") +
          " padding: " + edges(style, "padding-", "") +
          " border: " + edges(style, "border-", "-width");
      },
      changeStyleBlock: function (index, css) {
        var block = styleBlocks()[Number(index)];
        if (block) block.textContent = String(css).trim();
        redrawMark();
      },
      changeStyleSheet: function (uri, css) {
        var text = String(css).trim();
        var block = replacementFor(uri);
        if (!block) {
          var links = document.getElementsByTagName ? document.getElementsByTagName("link") : [];
          var link = null;
          for (var i = 0; i < links.length; i++) {
            var href = links[i].getAttribute && links[i].getAttribute("href");
            if (href && sameAddress(href, uri)) link = links[i];
          }
          block = document.createElement("style");
          block.setAttribute("data-qv-sheet", uri);
          if (link && link.parentNode) {
            link.parentNode.insertBefore(block, link);
            link.disabled = true;
            link.parentNode.removeChild(link);
          } else {
            (document.head || document.documentElement).appendChild(block);
          }
        }
        block.textContent = text;
        redrawMark();
      },
      changeInline: function (route, css) {
        var node = nodeOf(route);
        if (node && node.nodeType === 1) node.setAttribute("style", String(css));
        redrawMark();
      }
    }
  };

  // ----------------------------------------------------------------- focus
  // Whether the focus takes the scrolling keys is told to the engine as it
  // changes, so that a key is decided without asking the page: a console
  // line of its own, "\u0001_QV.focus:" and "1" or "0", through the engine's
  // console capture when it has one, else among the captured lines. A new
  // page counts as "0" until told otherwise.
  var focusTold = "0";
  function tellFocus() {
    var takes = QV.env.focusTakesKeys();
    if (takes === focusTold) return;
    focusTold = takes;
    var line = "\u0001_QV.focus:" + takes;
    if (!nativeConsole) {
      consoleLines.push("focus::" + ++consoleCounter + "::" + line);
      if (consoleLines.length > 1000) consoleLines.shift();
    } else if (typeof nativeLog === "function") {
      nativeLog.call(console, line);
    }
  }
  if (document && typeof document.addEventListener === "function") {
    document.addEventListener("focusin", tellFocus, true);
    // The focus has moved on only once the blur has passed.
    document.addEventListener("focusout", function () {
      if (typeof global.setTimeout === "function") global.setTimeout(tellFocus, 0);
    }, true);
  }
  tellFocus();

  try {
    Object.defineProperty(global, "_QV", { value: QV, configurable: true, writable: false });
  } catch (e) {
    global._QV = QV;
  }
  return "OK";
})(typeof window !== "undefined" ? window : this);
