// The viewer of Zelmarinth's published 3D pages: draws the scene text of a
// 3D view (points, hull faces, axes, cluster labels) on a canvas, turns it
// when the mouse drags and zooms with the mouse wheel.  It needs nothing
// but the page: the scene text is the page's element "zm3dmodel" (the same
// text as the model data file beside it), the camera the canvas's data
// attributes (data-dscreen, data-teta1, data-teta2 as the program's view
// had them, data-hulls YES or NO, data-autostart: turn until touched).
//
// Scene lines: COLOR map r g b; P map x y z ["name" ["description"]];
// F map p1 p2 p3 (point numbers in P order); A axis max "title" (0 z, 1 y,
// 2 x); MIN value; L map cx cy cz lx ly lz "text"; SL index "label".  World
// coordinates: x and y -300..300, z 500..1100; the rotation centre is
// (0, 0, 800) and the projection the program's own.
(function () {
  "use strict";

  function tokens(line) {
    var out = [], i = 0, n = line.length;
    while (i < n) {
      if (line.charAt(i) === " " || line.charAt(i) === "\t") { i++; continue; }
      if (line.charAt(i) === "\"") {
        var end = line.indexOf("\"", i + 1);
        if (end < 0) end = n;
        out.push(line.substring(i + 1, end));
        i = end + 1;
      } else {
        var stop = i;
        while (stop < n && line.charAt(stop) !== " " && line.charAt(stop) !== "\t") stop++;
        out.push(line.substring(i, stop));
        i = stop;
      }
    }
    return out;
  }

  function parsescene(text) {
    var scene = { colours: {}, points: [], faces: [], axes: {}, min: null, labels: [], legend: [] };
    var lines = text.split(/\r\n|\n|\r/);
    for (var k = 0; k < lines.length; k++) {
      var t = tokens(lines[k]);
      if (!t.length) continue;
      var f = function (i) { return parseFloat(t[i]); };
      switch (t[0]) {
        case "COLOR":
          scene.colours[t[1]] = "rgb(" + (f(2) | 0) + "," + (f(3) | 0) + "," + (f(4) | 0) + ")";
          break;
        case "P":
          scene.points.push({ c: t[1], x: f(2), y: f(3), z: f(4), name: t[5] || "", note: t[6] || "" });
          break;
        case "F":
          scene.faces.push({ c: t[1], p: [f(2) | 0, f(3) | 0, f(4) | 0] });
          break;
        case "A":
          scene.axes[t[1]] = { max: f(2), title: t[3] || "" };
          break;
        case "MIN":
          scene.min = f(1);
          break;
        case "L":
          scene.labels.push({ c: t[1], centre: { x: f(2), y: f(3), z: f(4) }, at: { x: f(5), y: f(6), z: f(7) },
                              text: t[8] || "" });
          break;
        case "SL":
          scene.legend.push({ c: t[1], text: t[2] || "" });
          break;
      }
    }
    return scene;
  }

  function number(value, fallback) {
    var v = parseFloat(value);
    return isFinite(v) ? v : fallback;
  }

  function viewer(canvas, scene) {
    var g = canvas.getContext("2d");
    var view = {
      a: number(canvas.getAttribute("data-teta1"), Math.PI),
      b: number(canvas.getAttribute("data-teta2"), 0),
      focal: number(canvas.getAttribute("data-dscreen"), 600),
      hulls: (canvas.getAttribute("data-hulls") || "YES").toUpperCase() === "YES"
    };
    var turning = canvas.hasAttribute("data-autostart");
    var caption = "";
    // Half the side of the room: the data box, or wider when a point lies outside.
    var half = 300;
    scene.points.forEach(function (p) {
      half = Math.max(half, Math.abs(p.x), Math.abs(p.y), Math.abs(p.z - 800));
    });
    var grey = "rgb(128,128,128)";
    function colour(c) { return scene.colours[c] || grey; }

    function project(p) {
      var ca = Math.cos(view.a), sa = Math.sin(view.a), cb = Math.cos(view.b), sb = Math.sin(view.b);
      var d = p.z - 800;
      var y1 = p.y * ca - d * sa;
      var z1 = d * ca + p.y * sa;
      var x1 = p.x * cb - z1 * sb;
      var depth = z1 * cb + p.x * sb + 800;
      var s = depth > 1 ? view.focal / depth : view.focal;
      // The room's near face (depth 500) fits the canvas at the program's
      // screen distance 600.
      var k = Math.min(canvas.width, canvas.height) / 760;
      return { x: canvas.width / 2 + s * x1 * k, y: canvas.height / 2 + s * y1 * k, depth: depth };
    }

    function line(p, q, style, width) {
      var a = project(p), b = project(q);
      g.strokeStyle = style;
      g.lineWidth = width;
      g.beginPath();
      g.moveTo(a.x, a.y);
      g.lineTo(b.x, b.y);
      g.stroke();
    }

    function text(p, words, style) {
      var a = project(p);
      g.fillStyle = style;
      g.fillText(words, a.x, a.y);
    }

    function room() {
      var lo = -half, hi = half, zlo = 800 - half, zhi = 800 + half;
      var corners = [];
      [lo, hi].forEach(function (x) { [lo, hi].forEach(function (y) { [zlo, zhi].forEach(function (z) {
        corners.push({ x: x, y: y, z: z });
      }); }); });
      for (var i = 0; i < 8; i++)
        for (var j = i + 1; j < 8; j++) {
          var same = (corners[i].x === corners[j].x) + (corners[i].y === corners[j].y) + (corners[i].z === corners[j].z);
          if (same === 2) line(corners[i], corners[j], "rgb(200,200,210)", 1);
        }
      // The three axes from the corner of the smallest values: x green,
      // y blue, z red, as the program marks them.
      var origin = { x: lo, y: lo, z: zlo };
      var axes = [{ to: { x: hi, y: lo, z: zlo }, style: "rgb(0,127,0)", key: "2" },
                  { to: { x: lo, y: hi, z: zlo }, style: "rgb(0,0,127)", key: "1" },
                  { to: { x: lo, y: lo, z: zhi }, style: "rgb(127,0,0)", key: "0" }];
      g.font = "12px sans-serif";
      axes.forEach(function (axis) {
        line(origin, axis.to, axis.style, 2);
        var a = scene.axes[axis.key];
        if (a) text(axis.to, a.title + " [ " + a.max.toFixed(2) + " ]", axis.style);
      });
      if (scene.min !== null) text(origin, "[ " + scene.min.toFixed(2) + " ]", "rgb(0,0,0)");
    }

    function shade(style, light) {
      var m = /rgb\((\d+),(\d+),(\d+)\)/.exec(style);
      if (!m) return style;
      var f = function (v) { return Math.min(255, Math.round(v * (0.55 + 0.45 * light) + 60 * light)); };
      return "rgb(" + f(+m[1]) + "," + f(+m[2]) + "," + f(+m[3]) + ")";
    }

    function draw() {
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.fillStyle = "rgb(255,255,255)";
      g.fillRect(0, 0, canvas.width, canvas.height);
      room();
      // Everything that hides something else, far to near.
      var items = [];
      var shown = scene.points.map(project);
      shown.forEach(function (s, i) { items.push({ depth: s.depth, point: i }); });
      if (view.hulls)
        scene.faces.forEach(function (f) {
          var p = f.p.map(function (i) { return shown[i]; });
          if (!p[0] || !p[1] || !p[2]) return;
          items.push({ depth: (p[0].depth + p[1].depth + p[2].depth) / 3, face: f, corners: p });
        });
      scene.labels.forEach(function (l) { items.push({ depth: project(l.at).depth, label: l }); });
      items.sort(function (u, v) { return v.depth - u.depth; });
      var radius = Math.max(2, Math.min(6, view.focal / 200));
      items.forEach(function (it) {
        if (it.face) {
          var p = it.corners;
          var ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, vx = p[2].x - p[0].x, vy = p[2].y - p[0].y;
          var area = Math.abs(ux * vy - uy * vx);
          var size = Math.max(1, Math.hypot(ux, uy) * Math.hypot(vx, vy));
          var style = shade(colour(it.face.c), area / size);
          g.globalAlpha = 0.35;
          g.fillStyle = style;
          g.beginPath();
          g.moveTo(p[0].x, p[0].y);
          g.lineTo(p[1].x, p[1].y);
          g.lineTo(p[2].x, p[2].y);
          g.closePath();
          g.fill();
          g.globalAlpha = 0.6;
          g.strokeStyle = colour(it.face.c);
          g.lineWidth = 1;
          g.stroke();
          g.globalAlpha = 1;
        } else if (it.label) {
          var l = it.label;
          line(l.centre, l.at, colour(l.c), 1);
          g.font = "bold 12px sans-serif";
          text(l.at, l.text, "rgb(0,0,0)");
        } else {
          var s = shown[it.point];
          g.fillStyle = colour(scene.points[it.point].c);
          g.strokeStyle = "rgba(0,0,0,0.5)";
          g.lineWidth = 1;
          g.beginPath();
          g.arc(s.x, s.y, radius, 0, 2 * Math.PI);
          g.fill();
          g.stroke();
        }
      });
      g.font = "12px sans-serif";
      var y = 16;
      scene.legend.forEach(function (l) {
        g.fillStyle = colour(l.c);
        g.fillRect(canvas.width - 150, y - 10, 12, 12);
        g.fillStyle = "rgb(0,0,0)";
        g.fillText(l.text, canvas.width - 132, y);
        y += 18;
      });
      g.fillStyle = "rgb(0,0,0)";
      if (caption) g.fillText(caption, 8, canvas.height - 8);
    }

    var dragging = null;
    canvas.addEventListener("mousedown", function (e) {
      dragging = { x: e.clientX, y: e.clientY };
      turning = false;
      e.preventDefault();
    });
    window.addEventListener("mouseup", function () { dragging = null; });
    window.addEventListener("mousemove", function (e) {
      if (dragging) {
        view.b -= (e.clientX - dragging.x) * 0.01;
        view.a += (e.clientY - dragging.y) * 0.01;
        dragging = { x: e.clientX, y: e.clientY };
        draw();
        return;
      }
      if (e.target !== canvas) return;
      // The gene under the pointer, by its name (and description).
      var r = canvas.getBoundingClientRect();
      var mx = e.clientX - r.left, my = e.clientY - r.top, best = 7, found = "";
      scene.points.forEach(function (p) {
        var s = project(p), d = Math.hypot(s.x - mx, s.y - my);
        if (d < best && p.name) { best = d; found = p.name + (p.note ? "  " + p.note : ""); }
      });
      if (found !== caption) { caption = found; draw(); }
    });
    canvas.addEventListener("wheel", function (e) {
      view.focal = Math.max(120, Math.min(3600, view.focal * (e.deltaY < 0 ? 1.1 : 1 / 1.1)));
      e.preventDefault();
      draw();
    }, { passive: false });
    var hulls = document.getElementById(canvas.id + "hulls");
    if (hulls) {
      hulls.checked = view.hulls;
      hulls.addEventListener("change", function () { view.hulls = hulls.checked; draw(); });
    }
    if (turning)
      window.setInterval(function () {
        if (!turning) return;
        view.b += 0.02;
        draw();
      }, Math.max(20, number(canvas.getAttribute("data-autostart"), 50)));
    draw();
  }

  function start() {
    var model = typeof zm3dmodeltext === "string" ? zm3dmodeltext : "";
    var canvases = document.getElementsByClassName("zm3dview");
    for (var i = 0; i < canvases.length; i++) {
      if (!canvases[i].getContext) continue;
      viewer(canvases[i], parsescene(model));
    }
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
