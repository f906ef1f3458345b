// The chat board page. The app calls the functions below, one call per room event, and the page
// answers by navigating: "myweb:touch:start|move|end" while a finger (or the mouse) is on the
// board, and in-app links ("kuvkuv://kuvkuv::3::..." for a tapped name). Every text the app
// hands over is put into the page as text, never as markup; only "[emid:200xx]" face codes
// become pictures.
(function () {
  'use strict';

  // The in-app link prefix; an installed update writes it as a fragment of this page's address.
  var LINK = 'kuvkuv://kuvkuv';
  // The board keeps this many lines; older ones leave from the top.
  var MAX_LINES = 300;
  // Faces are 20000 to 20079.
  var FACE = /\[emid:(200[0-7][0-9])\]/g;

  var ready = false;
  var lines = null;

  function go(href) {
    var a = document.createElement('a');
    a.href = href;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    document.body.removeChild(a);
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  // Text with its face codes as pictures.
  function withFaces(parent, value) {
    var s = text(value);
    var last = 0;
    var m;
    FACE.lastIndex = 0;
    while ((m = FACE.exec(s)) !== null) {
      if (m.index > last) parent.appendChild(document.createTextNode(s.slice(last, m.index)));
      var img = document.createElement('img');
      img.className = 'face';
      img.src = '../faces/' + m[1] + '.svg';
      img.alt = m[0];
      parent.appendChild(img);
      last = FACE.lastIndex;
    }
    if (last < s.length) parent.appendChild(document.createTextNode(s.slice(last)));
    return parent;
  }

  function span(cls, value) {
    var e = document.createElement('span');
    if (cls) e.className = cls;
    e.textContent = text(value);
    return e;
  }

  // A user's name: tappable for other users, whose tap asks the app for the user pop at the
  // tapped point. Id "0" is the user himself, "1" the user as the receiver ("您").
  function name(value, id) {
    var n = text(value);
    var uid = text(id);
    if (uid === '' || uid === '0' || uid === '1' || !/^[0-9]+$/.test(uid)) {
      return span(uid === '0' || uid === '1' ? 'name me' : 'name', n);
    }
    var a = document.createElement('a');
    a.className = 'name';
    a.textContent = n;
    a.addEventListener('click', function (ev) {
      ev.preventDefault();
      var x = Math.round(ev.clientX);
      var y = Math.round(ev.clientY);
      go(LINK + '::3::4:' + uid + ';9:' + encodeURIComponent(n) + ';5:' + x + ';6:' + y);
    });
    return a;
  }

  function tag(cls, value) {
    return span('tag ' + cls, value);
  }

  function add(cls, parts) {
    if (!lines) return false;
    var line = document.createElement('div');
    line.className = 'line ' + cls;
    for (var i = 0; i < parts.length; i++) {
      var p = parts[i];
      line.appendChild(typeof p === 'string' ? document.createTextNode(p) : p);
    }
    lines.appendChild(line);
    while (lines.childNodes.length > MAX_LINES) lines.removeChild(lines.firstChild);
    window.scrollTo(0, document.body.scrollHeight);
    return true;
  }

  // ---- The functions the app calls -------------------------------------------------------------

  window.checkLoaded = function () {
    return ready;
  };

  window.clearChat = function () {
    if (lines) lines.textContent = '';
    return true;
  };

  window.showMessage = function (srcName, srcId, dstName, dstId, message, dstOemid, opt) {
    var o = opt || {};
    var parts = [];
    if (o.is_private) parts.push(tag('private', '悄悄'));
    parts.push(name(srcName, srcId));
    // Receiver id "0" (or none) is everybody in the room.
    var to = text(dstId);
    if (to !== '' && to !== '0' && to !== '-1' && text(dstName) !== '') {
      parts.push(' 对 ', name(dstName, dstId));
    }
    parts.push(' 说：', withFaces(span('text', ''), message));
    return add('chat', parts);
  };

  window.roomMessage = function (userName, kind, opt) {
    var o = opt || {};
    var who = o.self ? span('name me', userName) : span('name', userName);
    switch (kind) {
      case 1:
        return add('enter', [who, ' 进入了房间']);
      case 2:
        return add('enter', [who, ' 离开了房间']);
      case 3:
        return add('enter', [who, ' 开着座驾 ', span('count', '#' + text(o.carid)), ' 进入了房间']);
      default:
        return add('enter', [who, ' 来过直播间']);
    }
  };

  window.showFlowers = function (srcName, srcId, dstName, dstId, number, srcOemid, opt) {
    return add('flower', [name(srcName, srcId), ' 送给 ', name(dstName, dstId), ' ',
                          span('count', text(number)), ' 朵鲜花']);
  };

  window.showGift = function (srcName, srcId, dstName, dstId, giftId, number, giftName, device, unit, opt) {
    // A gift the catalogue does not know yet comes without its name and unit.
    var parts = [name(srcName, srcId), ' 送给 ', name(dstName, dstId), ' ',
                 span('count', text(number)), text(unit) || '个', ' ', span('gift', text(giftName) || '礼物')];
    if (text(device) !== '') parts.push(span('device', '（' + text(device) + '）'));
    return add('gift', parts);
  };

  window.sysMessage = function (message) {
    return add('system', [tag('system', '系统'), withFaces(span('text', ''), message)]);
  };

  // Lines the page writes itself: 1 the welcome, 2 the song-request invitation.
  window.funMessage = function (opt) {
    var o = opt || {};
    if (o.type === 2) {
      var a = document.createElement('a');
      a.className = 'name';
      a.textContent = '点这里点歌';
      a.addEventListener('click', function (ev) {
        ev.preventDefault();
        go(LINK + '::8::21:4');
      });
      return add('notice', [tag('system', '点歌'), '本房间可以点歌，', a]);
    }
    return add('notice', [tag('system', '公告'), '欢迎来到直播间！文明聊天，理性消费。']);
  };

  // Broadcasts: type 1 in this room, 2 on the whole site.
  window.gbMessage = function (userName, userId, content, opt) {
    var o = opt || {};
    return add('broadcast', [tag('broadcast', o.type === 2 ? '全站广播' : '房间广播'), name(userName, userId), '：',
                             withFaces(span('text', ''), content)]);
  };

  // A temporary manager set (subtype 1) or cancelled (2); the names come percent-escaped.
  window.commonSystemMessage = function (opt) {
    var o = opt || {};
    function decoded(v) {
      try {
        return decodeURIComponent(text(v));
      } catch (e) {
        return text(v);
      }
    }
    var manager = name(decoded(o.srcusername), o.srcuserid);
    var user = name(decoded(o.dstusername), o.dstuserid);
    if (o.subtype === 1) return add('system', [tag('system', '系统'), manager, ' 把 ', user, ' 设为临时管理']);
    return add('system', [tag('system', '系统'), manager, ' 取消了 ', user, ' 的临时管理']);
  };

  // ---- Touches: the app holds other users' lines while the board is touched -----------------------

  var touching = false;
  var moved = false;
  function touchStart() {
    touching = true;
    moved = false;
    go('myweb:touch:start');
  }
  function touchMove() {
    if (!touching || moved) return;
    moved = true;
    go('myweb:touch:move');
  }
  function touchEnd() {
    if (!touching) return;
    touching = false;
    go('myweb:touch:end');
  }

  document.addEventListener('DOMContentLoaded', function () {
    lines = document.getElementById('lines');
    document.addEventListener('touchstart', touchStart, {passive: true});
    document.addEventListener('touchmove', touchMove, {passive: true});
    document.addEventListener('touchend', touchEnd);
    document.addEventListener('mousedown', touchStart);
    document.addEventListener('mousemove', touchMove);
    document.addEventListener('mouseup', touchEnd);
    ready = true;
  });
})();
