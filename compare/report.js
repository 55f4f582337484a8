(function () {
  'use strict';

  // Sorting: a table by the column whose header is clicked (or given Enter),
  // numbers by their data-v value, NA last, text by its letters.
  function key(row, column) {
    var cell = row.cells[column];
    var v = cell.getAttribute('data-v');
    if (v === null) return cell.textContent.toLowerCase();
    return v === '' ? null : parseFloat(v);
  }
  function sortBy(table, column, head) {
    var ascending = head.getAttribute('aria-sort') !== 'ascending';
    Array.prototype.forEach.call(head.parentNode.cells, function (cell) {
      cell.removeAttribute('aria-sort');
    });
    head.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var body = table.tBodies[0];
    // Each key read once: a table of many thousand rows sorts at once.
    var keyed = Array.prototype.map.call(body.rows, function (row) {
      return {row: row, key: key(row, column)};
    });
    keyed.sort(function (a, b) {
      var x = a.key, y = b.key;
      if (x === null || y === null) return x === y ? 0 : x === null ? 1 : -1;
      var order = x > y ? 1 : y > x ? -1 : 0;
      return ascending ? order : -order;
    });
    var rows = document.createDocumentFragment();
    keyed.forEach(function (entry) { rows.appendChild(entry.row); });
    body.appendChild(rows);
  }
  Array.prototype.forEach.call(document.querySelectorAll('table.sortable'), function (table) {
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (head, column) {
      head.tabIndex = 0;
      head.title = 'Sort by this column';
      head.addEventListener('click', function () { sortBy(table, column, head); });
      head.addEventListener('keydown', function (event) {
        if (event.key === 'Enter') sortBy(table, column, head);
      });
    });
  });

  // A file that is not drawn in the page has a line of the block of
  // records, "fN" and the numbers of compare/report.cc's Record; opening it
  // (its link, or the page opened at its id) draws its section as
  // compare/report_plots.cc and compare/report_text.cc draw one, to the same
  // elements, attributes and words. This code holds no less-than sign, so
  // that no reader of the page can take a part of it for a tag: every
  // comparison is written the other way round.

  // Numbers as the C++ code writes them. `fixed` rounds the exact binary
  // value to `d` decimals, half to even, as std::to_chars does.
  function increment(digits) {
    var a = digits.split('');
    var i = a.length - 1;
    while (i >= 0 && a[i] === '9') a[i--] = '0';
    if (i === -1) a.unshift('1'); else a[i] = String.fromCharCode(a[i].charCodeAt(0) + 1);
    return a.join('');
  }
  function fixed(v, d) {
    var sign = v >= 0 && !Object.is(v, -0) ? '' : '-';
    var s = Math.abs(v).toFixed(100);
    var point = s.indexOf('.');
    var kept = s.slice(0, point) + s.slice(point + 1, point + 1 + d);
    var rest = s.slice(point + 1 + d);
    var odd = (kept.charCodeAt(kept.length - 1) - 48) % 2 === 1;
    if (rest[0] > '5' || (rest[0] === '5' && (/[1-9]/.test(rest.slice(1)) || odd))) {
      kept = increment(kept);
    }
    var whole = kept.length - d;
    return sign + kept.slice(0, whole) + (d > 0 ? '.' + kept.slice(whole) : '');
  }
  // RealField: the shortest form that reads back, fixed or scientific,
  // whichever is shorter (fixed on a tie), the exponent of two digits at
  // least.
  function realField(v) {
    if (isNaN(v)) return 'NA';
    if (!isFinite(v)) return v > 0 ? 'Inf' : '-Inf';
    if (v === 0) return '0';
    var plain = String(v);
    var scientific = v.toExponential().replace(/e([+-])(\d)$/, 'e$10$2');
    if (plain.indexOf('e') !== -1) return scientific;
    return scientific.length >= plain.length ? plain : scientific;
  }
  function coordinate(v) {
    var text = fixed(v, 1);
    if (text === '-0.0') return '0';
    return text.slice(-2) === '.0' ? text.slice(0, -2) : text;
  }
  function countText(v) {
    if (!isFinite(v)) return v > 0 ? '\u221E' : '?';
    if (Math.abs(v) >= 1e15) return realField(v);
    var digits = fixed(v >= 0 ? Math.round(v) : -Math.round(-v), 0);
    var sign = digits[0] === '-' ? 1 : 0;
    var grouped = '';
    var group = 0;
    for (var i = sign + 1; digits.length > i; ++i) {
      if ((digits.length - i) % 3 !== 0) continue;
      grouped += digits.slice(group, i) + '\u202F';
      group = i;
    }
    return grouped + digits.slice(group);
  }
  function percentText(share) {
    var text = fixed(share * 100, 1);
    if (1 > share && text === '100.0') return '>99.9%';
    return text + '%';
  }
  function pValueText(p) {
    if (0.0001 > p) return 'p ' + String.fromCharCode(60) + ' 0.0001';
    return 'p = ' + fixed(p, 0.01 > p ? 4 : 2);
  }
  function plainNumberText(v) {
    if (Math.abs(v) >= 1e15 || !isFinite(v)) return realField(v);
    return fixed(v, 100 > Math.abs(v) ? 2 : 0);
  }

  // The axes: compare/svg.cc.
  function tickValues(top, step) {
    var values = [];
    for (var i = 0; ; ++i) {
      var value = i * step;
      if (value > top * (1 + 1e-9)) break;
      values.push(value);
    }
    return values;
  }
  var Units = [[1e12, 1e12, 'T'], [1e9, 1e9, 'G'], [1e6, 1e6, 'M'], [1e3, 1e4, 'k'], [1, 0, '']];
  function tickLabel(value, step, top) {
    if (value === 0) return '0';
    for (var u = 0; Units.length > u; ++u) {
      var unit = Units[u];
      if (unit[1] > top) continue;
      var decimals = 0;
      for (var scaled = step / unit[0]; 6 > decimals; scaled *= 10, ++decimals) {
        if (1e-6 * scaled > Math.abs(scaled - Math.round(scaled))) break;
      }
      return fixed(value / unit[0], decimals) + unit[2];
    }
    return fixed(value, 0);
  }
  function scale(fromLow, fromHigh, toLow, toHigh) {
    return function (value) {
      return toLow + (value - fromLow) / (fromHigh - fromLow) * (toHigh - toLow);
    };
  }

  // An SVG drawing, element by element, attributes in the order of
  // compare/svg.cc.
  var Namespace = document.querySelector('svg').namespaceURI;
  function Svg(width, height, label) {
    this.root = this.element('svg', [['width', coordinate(width)], ['height', coordinate(height)],
      ['viewBox', '0 0 ' + coordinate(width) + ' ' + coordinate(height)], ['role', 'img'],
      ['aria-label', label]]);
    this.parent = this.root;
  }
  Svg.prototype.element = function (name, attributes, css) {
    var element = document.createElementNS(Namespace, name);
    attributes.forEach(function (a) { element.setAttribute(a[0], a[1]); });
    if (css) element.setAttribute('class', css);
    return element;
  };
  Svg.prototype.add = function (name, attributes, css) {
    var element = this.element(name, attributes, css);
    this.parent.appendChild(element);
    return element;
  };
  Svg.prototype.line = function (x1, y1, x2, y2, css) {
    this.add('line', [['x1', coordinate(x1)], ['y1', coordinate(y1)], ['x2', coordinate(x2)],
      ['y2', coordinate(y2)]], css);
  };
  Svg.prototype.rect = function (x, y, width, height, css) {
    this.add('rect', [['x', coordinate(x)], ['y', coordinate(y)], ['width', coordinate(width)],
      ['height', coordinate(height)]], css);
  };
  function points(list) {
    return list.map(function (p) { return coordinate(p[0]) + ',' + coordinate(p[1]); }).join(' ');
  }
  Svg.prototype.polyline = function (list, css) {
    if (list.length) this.add('polyline', [['points', points(list)]], css);
  };
  Svg.prototype.polygon = function (list, css) {
    if (list.length) this.add('polygon', [['points', points(list)]], css);
  };
  Svg.prototype.circle = function (x, y, r, css) {
    this.add('circle', [['cx', coordinate(x)], ['cy', coordinate(y)], ['r', coordinate(r)]], css);
  };
  Svg.prototype.text = function (x, y, text, css, anchor, rotate) {
    var attributes = [['x', coordinate(x)], ['y', coordinate(y)]];
    if (anchor) attributes.push(['text-anchor', anchor]);
    if (rotate) {
      attributes.push(['transform', 'rotate(' + coordinate(rotate) + ' ' + coordinate(x) + ' ' +
        coordinate(y) + ')']);
    }
    this.add('text', attributes, css).textContent = text;
  };
  Svg.prototype.beginGroup = function (title) {
    this.parent = this.add('g', []);
    this.add('title', []).textContent = title;
  };
  Svg.prototype.endGroup = function () { this.parent = this.root; };

  // The plots: compare/report_plots.cc.
  var PlotHeight = 320, PlotTop = 46, PlotBottom = 262, KeyRow1 = 14, KeyRow2 = 32;
  var Names = ['census', 'plug-in', 'Chao1', 'iChao1', 'ACE', 'ACE-1', 'jack1', 'jack2',
    'jack_bo'];

  function drawFrame(svg, x, xStep, xTop, y, yStep, yTop, area, percent) {
    tickValues(yTop, yStep).forEach(function (value) {
      svg.line(area.left, y(value), area.right, y(value), 'grid');
      svg.text(area.left - 6, y(value) + 4,
        percent ? fixed(value * 100, 0) + '%' : tickLabel(value, yStep, yTop), 'tick', 'end');
    });
    tickValues(xTop, xStep).forEach(function (value) {
      svg.line(x(value), area.top, x(value), area.bottom, 'grid');
      svg.text(x(value), area.bottom + 18, tickLabel(value, xStep, xTop), 'tick', 'middle');
    });
    svg.line(area.left, area.bottom, area.right, area.bottom, 'axis');
    svg.line(area.left, area.top, area.left, area.bottom, 'axis');
  }
  function yTitle(svg, area, title) {
    svg.text(14, (area.top + area.bottom) / 2, title, 'title', 'middle', -90);
  }
  function xTitle(svg, area, title) {
    svg.text((area.left + area.right) / 2, area.bottom + 38, title, 'title', 'middle');
  }
  function curveLine(file, x, y, extrapolated, coverage) {
    var line = extrapolated ? [] : [[x(0), y(0)]];
    file.curve.forEach(function (p) {
      if (extrapolated ? file.n > p.m : p.m > file.n) return;
      line.push([x(p.m), y(coverage ? p.coverage : p.optima)]);
    });
    return line;
  }
  function band(file, x, y, coverage) {
    var list = [[x(0), y(0)]];
    file.curve.forEach(function (p) {
      list.push([x(p.m), y(coverage ? p.coverageLow : p.optimaLow)]);
    });
    file.curve.slice().reverse().forEach(function (p) {
      list.push([x(p.m), y(coverage ? p.coverageHigh : p.optimaHigh)]);
    });
    return list;
  }
  function verticalGuide(svg, at, area, css, label, labelY, labelWidth) {
    svg.line(at, area.top, at, area.bottom, css);
    if (area.right - labelWidth > at) svg.text(at + 3, labelY, label, 'note');
    else svg.text(at - 3, labelY, label, 'note', 'end');
  }
  function drawEffort(svg, file, x, area) {
    if (file.effort === null) return;
    var row = area.top + 26;
    if (!file.effortBeyond) {
      verticalGuide(svg, x(file.effort), area, 'goal', 'suggested effort', row, 100);
      return;
    }
    var endless = !isFinite(file.effort);
    svg.beginGroup(endless ? 'the suggested effort has no end'
      : 'the suggested effort ends at ' + countText(file.effort) + ' restarts');
    svg.line(area.right - 36, row - 4, area.right - 6, row - 4, 'goal');
    svg.polygon([[area.right, row - 4], [area.right - 8, row - 8], [area.right - 8, row]], 'mark');
    svg.text(area.right - 40, row,
      endless ? 'suggested effort: no end' : 'suggested effort lies beyond', 'note', 'end');
    svg.endGroup();
  }
  function drawMarker(svg, shape, cx, cy) {
    var R = 4.5, fill = 'mark', open = 'mark open';
    switch (shape % 9) {
      case 0: svg.rect(cx - R * 0.85, cy - R * 0.85, R * 1.7, R * 1.7, fill); break;
      case 1: svg.polygon([[cx, cy - R * 1.1], [cx + R, cy + R * 0.75], [cx - R, cy + R * 0.75]],
        fill); break;
      case 2: svg.circle(cx, cy, R, fill); break;
      case 3: svg.polygon([[cx, cy - R * 1.2], [cx + R, cy], [cx, cy + R * 1.2], [cx - R, cy]],
        fill); break;
      case 4: svg.polygon([[cx, cy + R * 1.1], [cx + R, cy - R * 0.75], [cx - R, cy - R * 0.75]],
        fill); break;
      case 5: svg.circle(cx, cy, R - 0.5, open); break;
      case 6: svg.rect(cx - R * 0.8, cy - R * 0.8, R * 1.6, R * 1.6, open); break;
      case 7: svg.polygon([[cx, cy - R * 1.1], [cx + R, cy + R * 0.75], [cx - R, cy + R * 0.75]],
        open); break;
      default: svg.polygon([[cx, cy - R * 1.2], [cx + R, cy], [cx, cy + R * 1.2], [cx - R, cy]],
        open); break;
    }
  }
  function curveLegend(svg, left, observed) {
    svg.line(left, KeyRow1, left + 24, KeyRow1, 'curve');
    svg.text(left + 30, KeyRow1 + 4, 'interpolated', 'key');
    svg.line(left + 150, KeyRow1, left + 174, KeyRow1, 'curve extrapolated');
    svg.text(left + 180, KeyRow1 + 4, 'extrapolated', 'key');
    svg.rect(left, KeyRow2 - 5, 24, 10, 'band');
    svg.text(left + 30, KeyRow2 + 4, '95% interval', 'key');
    svg.circle(left + 162, KeyRow2, 5, 'observed');
    svg.text(left + 172, KeyRow2 + 4, observed, 'key');
  }

  function samplingPlot(file) {
    var area = {left: 58, right: 426, top: PlotTop, bottom: PlotBottom};
    var x = scale(0, file.end, area.left, area.right);
    var y = scale(0, file.yTop, area.bottom, area.top);
    var svg = new Svg(440, PlotHeight, 'Distinct optima against restarts');
    drawFrame(svg, x, file.xStep, file.end, y, file.yStep, file.yTop, area, false);
    xTitle(svg, area, 'restarts');
    yTitle(svg, area, 'distinct optima');
    curveLegend(svg, area.left, 'observed (n, k)');
    svg.polygon(band(file, x, y, false), 'band');
    if (file.chao1 !== null && file.yTop >= file.chao1) {
      var level = y(file.chao1);
      svg.line(area.left, level, area.right, level, 'guide');
      svg.text(area.left + 4, level - 4, 'Chao1', 'note');
    }
    svg.polyline(curveLine(file, x, y, false, false), 'curve');
    svg.polyline(curveLine(file, x, y, true, false), 'curve extrapolated');
    if (file.g90 !== null && file.g90 > 0 && file.end >= file.n + file.g90) {
      verticalGuide(svg, x(file.n + file.g90), area, 'guide', '90% of Chao1', area.top + 12, 90);
    }
    drawEffort(svg, file, x, area);
    svg.beginGroup('observed: ' + file.k + ' optima in ' + file.n + ' restarts');
    svg.circle(x(file.n), y(file.k), 5, 'observed');
    svg.endGroup();
    return svg.root;
  }

  function estimatesPlot(file) {
    var area = {left: 58, right: 242, top: PlotTop, bottom: PlotBottom};
    var y = scale(0, file.yTop, area.bottom, area.top);
    var svg = new Svg(250, PlotHeight,
      'Each estimate of the number of optima, with its 95% interval where the accuracy ' +
      'study found it to hold, else plus or minus one standard error (dashed)');
    svg.rect(area.left, area.top, area.right - area.left, area.bottom - area.top, 'strip');
    tickValues(file.yTop, file.yStep).forEach(function (value) {
      svg.line(area.left, y(value), area.right, y(value), 'grid');
      svg.text(area.left - 6, y(value) + 4, tickLabel(value, file.yStep, file.yTop), 'tick', 'end');
    });
    svg.line(area.left, area.bottom, area.right, area.bottom, 'axis');
    svg.line(area.left, area.top, area.left, area.bottom, 'axis');
    yTitle(svg, area, 'distinct optima');
    svg.line(area.left + 6, KeyRow1 - 6, area.left + 6, KeyRow1 + 6, 'whisker');
    drawMarker(svg, 0, area.left + 6, KeyRow1);
    svg.text(area.left + 16, KeyRow1 + 4, '95% interval; dashed \u00B11 se', 'key');
    svg.line(area.left, KeyRow2, area.left + 24, KeyRow2, 'guide');
    svg.text(area.left + 30, KeyRow2 + 4, 'optima seen (k)', 'key');
    if (file.yTop >= file.k) svg.line(area.left, y(file.k), area.right, y(file.k), 'guide');
    var column = (area.right - area.left) / file.marks.length;
    file.marks.forEach(function (mark, i) {
      var cx = area.left + (i + 0.5) * column;
      svg.text(cx + 3, area.bottom + 8, Names[i], mark.value !== null ? 'key' : 'key absent',
        'end', -60);
      if (mark.value === null || !isFinite(mark.value)) return;
      var title = Names[i] + (i === 0 ? ' (the exact MLE)' : '') + ' = ' +
        plainNumberText(mark.value);
      var interval = mark.low !== null && mark.high !== null;
      var standardError = mark.interval === 2;
      if (interval) {
        title += (standardError ? ', plus or minus one standard error: ' : ', 95% interval ') +
          plainNumberText(mark.low) + ' to ' + plainNumberText(mark.high);
      }
      svg.beginGroup(title);
      if (interval) {
        var whisker = standardError ? 'whisker extrapolated' : 'whisker';
        var low = y(Math.max(Math.min(mark.low, file.yTop), 0));
        var high = y(Math.min(mark.high, file.yTop));
        svg.line(cx, low, cx, high, whisker);
        svg.line(cx - 4, low, cx + 4, low, whisker);
        if (file.yTop >= mark.high) svg.line(cx - 4, high, cx + 4, high, whisker);
        else svg.polygon([[cx, area.top - 4], [cx + 4, area.top + 3], [cx - 4, area.top + 3]], 'mark');
      }
      if (file.yTop >= mark.value) {
        drawMarker(svg, i, cx, y(mark.value));
      } else {
        svg.polygon([[cx, area.top - 4], [cx + 4, area.top + 3], [cx - 4, area.top + 3]], 'mark');
        svg.text(cx - 4, area.top + 8, plainNumberText(mark.value), 'note', null, 90);
      }
      svg.endGroup();
    });
    return svg.root;
  }

  function coveragePlot(file) {
    var area = {left: 52, right: 346, top: PlotTop, bottom: PlotBottom};
    var x = scale(0, file.end, area.left, area.right);
    var y = scale(0, 1, area.bottom, area.top);
    var goal = y(0.99);
    var svg = new Svg(360, PlotHeight, 'Sample coverage against restarts');
    drawFrame(svg, x, file.coverageXStep, file.end, y, 0.2, 1, area, true);
    xTitle(svg, area, 'restarts');
    yTitle(svg, area, 'sample coverage');
    curveLegend(svg, area.left, 'observed coverage');
    svg.polygon(band(file, x, y, true), 'band');
    svg.line(area.left, goal, area.right, goal, 'guide');
    svg.text(area.left + 4, goal + 15, '99%', 'note');
    svg.polyline(curveLine(file, x, y, false, true), 'curve');
    svg.polyline(curveLine(file, x, y, true, true), 'curve extrapolated');
    drawEffort(svg, file, x, area);
    if (file.coverage !== null) {
      svg.beginGroup('observed: coverage ' + fixed(file.coverage * 100, 2) + '% at ' + file.n +
        ' restarts');
      svg.circle(x(file.n), y(Math.min(Math.max(file.coverage, 0), 1)), 5, 'observed');
      svg.endGroup();
    }
    return svg.root;
  }

  // The words: compare/report_text.cc.
  var VerdictClasses = ['enough', 'more', 'unknown'];
  function moreRestarts(extra, n) {
    var text = '+' + countText(extra) + ' restarts';
    var share = extra / n;
    if (1e6 > share) text += ' (' + fixed(share, 10 > share ? 2 : 0) + '\u202F\u00D7\u202Fn)';
    return text;
  }
  var MethodTexts = ['at least', 'census, exact MLE', null, 'Chao1'];
  function methodText(file) {
    return file.method === 2 ? file.model + ' model' : MethodTexts[file.method];
  }
  function headlineSentence(file) {
    var seen = countText(file.k) + ' seen, coverage ' +
      (file.coverage !== null ? percentText(file.coverage) : 'unknown') + '.';
    var text = 'At least ' + countText(file.atLeast) + ' optima (95%); ';
    if (file.kind === 2) {
      return text + 'the restarts so far cannot bound the number from above; ' + seen;
    }
    return text + 'about ' + countText(file.best) + ' (' + methodText(file) +
      '), 95% interval ' + countText(file.rangeLow) + ' to ' + countText(file.rangeHigh) +
      '; ' + seen;
  }
  function verdictSentence(file) {
    var coverage = file.coverage !== null ? percentText(file.coverage) : 'unknown';
    if (file.kind === 0) {
      return 'Enough restarts: at most 5% of the optima can remain unseen (at most ' +
        countText(file.rangeHigh) + ', ' + countText(file.k) + ' seen), and at most ' +
        percentText(file.unseenHigh) +
        ' of the landing chance belongs to optima not seen (95% bound).';
    }
    var text = 'Restart more: ';
    if (file.c99 === null) {
      text += 'no optimum was found twice, so the curve gives no rate at which new optima ' +
        'turn up (coverage ' + coverage + ')';
    } else if (file.c99 > 0) {
      text += 'at least ' + moreRestarts(file.c99, file.n) + ' to reach 99% coverage (now ' +
        coverage + ')';
    } else {
      text += 'the coverage is ' + coverage + ', but up to ' + percentText(file.unseenHigh) +
        ' of the landing chance may belong to optima not seen (95% bound)';
    }
    if (file.c99High !== null && isFinite(file.c99High)) {
      text += '; up to ' + moreRestarts(file.c99High, file.n) +
        ' if the basins are as uneven as the 95% interval allows.';
    } else {
      text += '; the restarts so far cannot bound from above how many more are needed.';
    }
    return text;
  }
  function estimatesSentence(file) {
    var text = countText(file.k) + ' optima seen in ' + countText(file.n) + ' restarts';
    if (file.lowest !== null && file.highest !== null) {
      text += '; estimates from ' + countText(file.marks[file.lowest].value) + ' (' +
        Names[file.lowest] + ') to ' + countText(file.marks[file.highest].value) + ' (' +
        Names[file.highest] + ')';
    }
    text += '.';
    if (file.p === null) return text;
    var p = pValueText(file.p);
    var power = percentText(file.power);
    if (file.basins === 1) {
      text += ' The basins are uneven (equal-basins test ' + p +
        '): the census reads low and its interval is too narrow.';
    } else if (file.basins === 2) {
      text += ' The equal-basins test does not reject (' + p + '), but its power here is ' +
        power + ': the data are too thin to tell whether basins are equal.';
    } else if (file.basins === 3) {
      text += ' Nothing speaks against equal basins (equal-basins test ' + p + ', power ' +
        power + '): the census, the exact MLE, is the number to use.';
    }
    return text;
  }

  // The record: compare/report.cc's Record.
  var Digits64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  function value(token) {
    if (token === '-') return null;
    if (token === 'Inf') return Infinity;
    if (token === '-Inf') return -Infinity;
    return Number(token);
  }
  function curveRestarts(n, end) {
    var list = [], i, m;
    if (n - 1 > 40) {
      for (i = 0; 40 > i; ++i) list.push(1 + Math.floor((2 * i * (n - 2) + 39) / 78));
    } else {
      for (m = 1; n > m; ++m) list.push(m);
    }
    list.push(n);
    if (end > n) {
      var above = end - n;
      if (above > 40) {
        for (i = 1; 40 >= i; ++i) list.push(n + Math.floor((2 * i * above + 40) / 80));
      } else {
        for (m = 1; above >= m; ++m) list.push(n + m);
      }
    }
    return list;
  }
  function readRecord(text) {
    var t = text.split(' ');
    var file = {
      n: Number(t[0]), k: Number(t[1]), end: value(t[2]), xStep: value(t[3]),
      coverageXStep: value(t[4]), yTop: value(t[5]), yStep: value(t[6]), effort: value(t[7]),
      effortBeyond: t[8] === '1', chao1: value(t[9]), coverage: value(t[10]), g90: value(t[11]),
      c99: value(t[12]), kind: Number(t[13]), p: value(t[14]), lowest: value(t[15]),
      highest: value(t[16]), marks: [], curve: []
    };
    var at = 17;
    for (var i = 0; 9 > i; ++i, at += 4) {
      file.marks.push({value: value(t[at]), low: value(t[at + 1]), high: value(t[at + 2]),
        interval: Number(t[at + 3])});
    }
    file.atLeast = value(t[at]);
    file.best = value(t[at + 1]);
    file.method = Number(t[at + 2]);
    file.model = t[at + 3];
    file.rangeLow = value(t[at + 4]);
    file.rangeHigh = value(t[at + 5]);
    file.c99High = value(t[at + 6]);
    file.basins = Number(t[at + 7]);
    file.power = value(t[at + 8]);
    file.unseenHigh = value(t[at + 9]);
    var steps = t[at + 10];
    var step = function (at) {
      return (Digits64.indexOf(steps[at]) * 64 + Digits64.indexOf(steps[at + 1])) / 4095;
    };
    curveRestarts(file.n, file.end).forEach(function (m, j) {
      var optima = step(8 * j) * file.yTop, half = step(8 * j + 2) * file.yTop;
      var coverage = step(8 * j + 4), spread = step(8 * j + 6);
      file.curve.push({m: m, optima: optima, optimaLow: Math.max(optima - half, 0),
        optimaHigh: optima + half, coverage: coverage,
        coverageLow: Math.min(coverage, Math.max(coverage - spread, 0)),
        coverageHigh: Math.max(coverage, Math.min(coverage + spread, 1))});
    });
    return file;
  }

  // A section as compare/report.cc's Section writes it.
  function element(name, css, text) {
    var e = document.createElement(name);
    if (css) e.className = css;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function drawSection(id, record, name) {
    var file = readRecord(record);
    var section = element('section', 'file');
    section.id = id;
    section.appendChild(document.createTextNode('\n'));
    var heading = section.appendChild(element('h3', null, name + ' '));
    var up = heading.appendChild(element('a', 'up', '\u2191 verdicts'));
    up.setAttribute('href', '#verdicts');
    section.appendChild(document.createTextNode('\n'));
    section.appendChild(element('p', 'headline', headlineSentence(file)));
    section.appendChild(document.createTextNode('\n'));
    section.appendChild(element('p', 'verdict ' + VerdictClasses[file.kind],
      verdictSentence(file)));
    section.appendChild(document.createTextNode('\n'));
    section.appendChild(element('p', null, estimatesSentence(file)));
    section.appendChild(document.createTextNode('\n'));
    var plots = section.appendChild(element('div', 'plots', '\n'));
    plots.appendChild(samplingPlot(file));
    plots.appendChild(estimatesPlot(file));
    plots.appendChild(coveragePlot(file));
    section.appendChild(document.createTextNode('\n'));
    return section;
  }

  var records = null;
  function open(hash) {
    var id = hash.slice(1);
    if (!/^f[0-9]+$/.test(id) || document.getElementById(id)) return;
    if (records === null) {
      records = {};
      var block = document.getElementById('records');
      (block ? block.textContent.split('\n') : []).forEach(function (line) {
        var space = line.indexOf(' ');
        if (space !== -1) records[line.slice(0, space)] = line.slice(space + 1);
      });
    }
    var link = document.querySelector('table.verdicts a[href="#' + id + '"]');
    if (!records[id] || !link) return;
    var section = drawSection(id, records[id], link.textContent);
    document.getElementById('opened-files').appendChild(section);
    section.scrollIntoView();
  }
  window.addEventListener('hashchange', function () { open(location.hash); });
  if (location.hash) open(location.hash);
})();
