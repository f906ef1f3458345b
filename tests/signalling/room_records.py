#!/usr/bin/env python3
"""Independent codec of the room-protocol records, written with struct.

Each layout is a list of fields:
  ('int', fmt, name)                      little-endian integer (struct code)
  ('count', fmt, lo, hi, name)            integer that sizes a later block or list
  ('text', N, name)                       u16 count + bytes, count <= N - 1
  ('block', N, name)                      N raw bytes
  ('cblock', count_name, M, name)         raw bytes sized by an earlier count (<= M)
  ('rec', layout, name)                   nested record, inline
  ('list', count_name, bound, layout, name)  min(count, bound) elements
  ('opt', fields, defaults)               optional trailing group
Names '_' are carried but not interpreted, so they are not reported.

Usage:
  room_records.py gen SEED    one line per case: NAME HEX MAND BOUNDS EXPECTED... FIELDS
  room_records.py check SEED  stdin: NAME HEX lines (the C++ repacks); prints ok/bad
"""
import random
import struct
import sys

USER = [('int', 'q', 'userId'), ('text', 21, 'name'), ('int', 'H', '_'), ('int', 'B', 'roleCode'),
        ('int', 'i', 'userState'), ('int', 'q', 'attributeWord'), ('int', 'H', '_')]
USER_V4 = USER + [('int', 'q', 'extWord')]
USER_V5 = USER_V4 + [('int', 'q', '_')]
AUDIO = [('int', 'B', 'codecType'), ('int', 'I', 'sampleRate'), ('int', 'H', 'channels'),
         ('int', 'H', 'bitsPerSample'), ('int', 'H', 'bandwidth'), ('int', 'H', 'perPacketTime')]
VIDEO = [('int', 'B', 'codecType'), ('int', 'h', 'width'), ('int', 'h', 'height'), ('int', 'h', 'colorSpace'),
         ('int', 'h', 'framesPerSecond'), ('int', 'B', 'quality')]
SVR = [('int', 'H', 'serverType'), ('int', 'i', 'serverId'), ('int', 'B', '_'), ('int', 'B', 'ispClass'),
       ('text', 16, 'address'), ('int', 'H', 'port')]
MIC = [('int', 'h', 'micIndex'), ('int', 'i', 'micState'), ('int', 'q', 'managerUserId'), ('int', 'h', 'micTime'),
       ('int', 'q', 'speakerUserId'), ('int', 'i', 'audioChannelId'), ('int', 'i', 'videoChannelId')]
PROPERTY = [('int', 'H', 'propertyType'), ('count', 'h', 0, 40, 'valueLen'), ('cblock', 'valueLen', 512, 'value')]
ENTRY = [('int', 'i', '_'), ('int', 'H', '_'), ('int', 'H', '_')]
ROOM_INFO = [('int', 'i', 'roomId'), ('text', 41, '_'), ('int', 'B', '_'), ('int', 'i', '_'), ('int', 'i', '_'),
             ('int', 'B', '_'), ('int', 'I', 'casAddr'), ('int', 'H', 'casPort'), ('int', 'B', '_'),
             ('int', 'H', '_'), ('int', 'H', '_'), ('int', 'B', '_'), ('int', 'i', '_'), ('int', 'i', '_'),
             ('int', 'i', '_')]
HEAD = [('int', 'i', 'roomId'), ('int', 'q', 'userId'), ('int', 'i', 'sessionKey')]

MSG_1007 = [('int', 'i', 'roomId'), ('int', 'q', 'srcUserId'), ('int', 'i', 'sessionKey'), ('int', 'q', 'dstUserId'),
            ('int', 'B', 'isPrivate'), ('count', 'H', 0, 60, 'contentLen'), ('cblock', 'contentLen', 2049, 'content')]
ASK_1029 = [('int', 'i', 'roomId'), ('int', 'q', 'srcUserId'), ('int', 'i', 'sessionKey'),
            ('int', 'q', 'targetUserId'), ('int', 'B', 'actionType'), ('int', 'I', 'parameter')]
ASK_1030 = [('int', 'i', '_'), ('int', 'q', 'srcUserId'), ('int', 'i', '_'), ('int', 'q', 'targetUserId'),
            ('int', 'B', 'actionType'), ('int', 'i', 'value'), ('int', 'i', '_'), ('text', 256, 'message')]
MGR_1011 = [('int', 'q', 'managerUserId'), ('int', 'q', 'targetUserId'), ('int', 'B', 'manageType'),
            ('int', 'I', 'parameter'), ('int', 'B', '_'), ('text', 513, 'content')]
GOODS_V3 = [('int', 'i', '_'), ('int', 'q', 'srcUserId'), ('text', 21, 'srcName'), ('int', 'B', '_'), ('int', 'i', '_'),
            ('int', 'q', 'srcAttributeWord'), ('int', 'q', 'dstUserId'), ('text', 21, 'dstName'), ('int', 'B', '_'),
            ('int', 'i', '_'), ('int', 'q', 'dstAttributeWord'), ('int', 'i', 'giftId'), ('int', 'i', 'baseGiftId'),
            ('int', 'i', 'number'), ('text', 256, '_'), ('int', 'i', '_')]
GOODS_V4 = GOODS_V3 + [('int', 'H', '_'), ('int', 'H', '_')]

RECORDS = {
    # Requests and both-way records of the chat server.
    'STRU_CL_CAS_LOGIN_ROOM_RQ_V3': (1039, [
        ('int', 'i', 'roomId'), ('int', 'H', 'clientVersion'), ('text', 33, 'roomPwd'), ('block', 32, 'token'),
        ('count', 'H', 0, 20, 'extraLen'), ('cblock', 'extraLen', 513, 'extraData'), ('rec', USER, 'userInfo'),
        ('opt', [('int', 'B', 'ispType'), ('int', 'B', 'ninthValue')], {'ispType': 2, 'ninthValue': 255}),
        ('opt', [('int', 'i', 'tenthValue')], {}),
        ('opt', [('int', 'H', 'eleventhValue'), ('int', 'H', 'twelfthValue')], {'twelfthValue': 'clientVersion'})]),
    'STRU_CL_CAS_SERVER_INFO_RQ': (1003, HEAD + [('int', 'H', 'infoType'), ('int', 'q', 'trailingValue')]),
    'STRU_CL_CAS_MANAGER_ON_USER_RQ': (1010, HEAD + [
        ('int', 'B', 'manageType'), ('int', 'q', 'targetUserId'), ('int', 'I', 'parameter'), ('text', 513, 'reason')]),
    'STRU_CL_CAS_USER_STATE_CHG_ID': (1015, HEAD + [('int', 'i', 'userState')]),
    'STRU_CL_CAS_RES_REQUEST_RQ': (1027, HEAD + [('int', 'B', 'resType'), ('int', 'i', 'micIndex')]),
    'STRU_CL_CAS_ALIVE_ID': (1035, HEAD + [
        ('opt', [('count', 'H', 0, 20, 'extraLen'), ('cblock', 'extraLen', 512, 'extraData')], {})]),
    'STRU_CL_CAS_PRESENT_GOODS_RQ': (1045, HEAD + [
        ('int', 'q', 'targetUserId'), ('int', 'B', 'isPrivate'), ('int', 'i', 'giftId'), ('int', 'i', 'baseGiftId'),
        ('int', 'i', 'number')]),
    'STRU_CAS_CL_PACKAGE_PRESENT_RQ': (1182, [
        ('int', 'i', 'roomId'), ('int', 'q', 'userId'), ('int', 'q', 'targetUserId'), ('int', 'q', 'giftId'),
        ('int', 'i', 'baseGiftId'), ('int', 'i', 'number')]),
    'STRU_CL_CAS_MESSAGE_DATA_ID': (1007, MSG_1007 + [('opt', [('int', 'B', 'trailingFlag')], {})]),
    'STRU_CL_CAS_MESSAGE_DATA_ID_V2': (1173, MSG_1007 + [
        ('int', 'B', 'trailingFlag'), ('rec', USER_V5, 'srcUserInfo'), ('rec', USER_V5, 'dstUserInfo')]),
    'STRU_CL_CAS_ASK_ACTION_RQ': (1029, ASK_1029),
    'STRU_CL_CAS_ASK_ACTION_RQ_V2': (1175, ASK_1029 + [('rec', USER_V5, 'srcUserInfo'),
                                                      ('rec', USER_V5, 'targetUserInfo')]),
    'STRU_CL_CAS_ASK_ACTION_RQ_V3': (1183, ASK_1029 + [('rec', USER_V5, 'srcUserInfo'),
                                                      ('rec', USER_V5, 'targetUserInfo'),
                                                      ('int', 'q', '_'), ('int', 'q', '_'), ('int', 'q', '_')]),
    # Messages of the chat server.
    'STRU_CL_CAS_MEDIA_CONFIG_ID': (1009, [
        ('int', 'i', '_'), ('rec', AUDIO, 'audio'), ('count', 'B', 0, 5, 'videoCount'),
        ('list', 'videoCount', 5, VIDEO, 'videos'),
        ('opt', [('int', 'B', 'optionA'), ('int', 'B', 'optionB')], {'optionB': 3})]),
    'STRU_CL_CAS_LOGIN_ROOM_RS': (1002, [
        ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'B', 'result'), ('text', 256, 'reason'),
        ('int', 'i', 'sessionKey'), ('count', 'H', 0, 65, 'keyLen'), ('cblock', 'keyLen', 65, 'newKey'),
        ('int', 'H', '_'), ('int', 'i', 'roomProperty'), ('int', 'i', 'roomStatus'), ('int', 'i', '_'),
        ('int', 'B', '_'), ('int', 'B', '_'), ('text', 16, 'mediaAddr'), ('int', 'H', 'mediaPort'),
        ('opt', [('int', 'q', '_'), ('block', 32, '_')], {})]),
    'STRU_CL_CAS_ENTRY_NEWUSER_ID': (1005, [
        ('int', 'i', '_'), ('rec', USER, 'userInfo'), ('opt', [('text', 513, 'cardId')], {}),
        ('opt', [('int', 'q', 'extWord')], {}), ('opt', [('int', 'q', '_')], {})]),
    'STRU_CL_CAS_LEAVE_USER_ID': (1006, [
        ('int', 'i', '_'), ('int', 'q', 'userId'), ('int', 'B', '_'), ('text', 256, '_'),
        ('opt', [('text', 513, '_')], {})]),
    'STRU_CL_CAS_USER_INFO_CHG_ID': (1013, [
        ('int', 'i', '_'), ('int', 'q', 'userId'), ('int', 'i', '_'), ('text', 21, 'name'), ('int', 'H', '_')]),
    'STRU_CL_CAS_ROOM_PROPERTY_ID': (1016, [
        ('count', 'B', 0, 18, 'count'), ('list', 'count', 15, PROPERTY, 'properties')]),
    'STRU_CL_CAS_MANAGER_ON_ROOM_ID': (1033, [
        ('int', 'q', 'sourceUserId'), ('int', 'q', '_'), ('int', 'B', 'actionType'), ('int', 'I', '_'),
        ('int', 'B', 'flag'), ('text', 513, 'content'), ('text', 21, 'sourceName')]),
    'STRU_CL_CAS_CMS_INFO_ID': (1057, [
        ('int', 'i', '_'), ('int', 'B', 'flag'), ('int', 'h', '_'), ('text', 16, 'mediaAddr'),
        ('int', 'H', 'mediaPort')]),
    'STRU_CL_CAS_KING_KICK_RS': (1157, [
        ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'B', 'mode'), ('int', 'q', 'kickedUserId'), ('int', 'q', '_'),
        ('text', 513, 'message')]),
    'STRU_CL_CAS_USER_INFO_LIST_ID_V4': (1040, [
        ('int', 'i', '_'), ('count', 'H', 0, 4, 'count'), ('list', 'count', 1 << 16, USER_V4, 'users')]),
    'STRU_CL_CAS_USER_INFO_LIST_ID_V5': (1041, [
        ('int', 'i', '_'), ('count', 'H', 0, 4, 'count'), ('list', 'count', 1 << 16, USER_V5, 'users')]),
    'STRU_CL_CAS_MIC_ORDER_ID': (1024, [
        ('count', 'B', 0, 30, 'count'), ('list', 'count', 25, [('int', 'q', 'id')], 'userIds'),
        ('opt', [('int', 'B', '_')], {'_': 1})]),
    'STRU_CL_CAS_MIC_STATE_ID': (1025, [
        ('count', 'h', -1, 17, 'count'), ('list', 'count', 15, MIC, 'states'),
        ('opt', [('int', 'i', '_'), ('int', 'B', 'flag')], {})]),
    'STRU_CL_CAS_SPEAKER_CHANNEL_ID': (1026, [
        ('int', 'i', '_'), ('int', 'q', 'speakerUserId'), ('int', 'i', '_'), ('int', 'h', 'micIndex'),
        ('int', 'i', 'audioChannelId'), ('int', 'i', 'videoChannelId'), ('opt', [('int', 'B', 'flag')], {})]),
    'STRU_CL_CAS_SERVER_ADDR_ID': (1031, [
        ('int', 'i', '_'), ('int', 'i', '_'), ('count', 'h', -1, 27, 'count'), ('list', 'count', 25, SVR, 'servers')]),
    'STRU_CL_CAS_MANAGER_ON_USER_ID': (1011, MGR_1011),
    'STRU_CL_CAS_MANAGER_ON_USER_ID_V2': (1179, MGR_1011 + [('rec', USER_V5, 'managerUserInfo'),
                                                           ('rec', USER_V5, 'targetUserInfo')]),
    'STRU_CL_CAS_SEND_NOTIFY_ID_V2': (1180, [
        ('int', 'q', 'senderUserId'), ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'B', 'notifyType'),
        ('text', 256, 'content'), ('rec', USER_V5, 'senderUserInfo')]),
    'STRU_CL_CAS_ASK_ACTION_RS': (1030, ASK_1030),
    'STRU_CL_CAS_ASK_ACTION_RS_V2': (1176, ASK_1030 + [('rec', USER_V5, 'srcUserInfo'),
                                                      ('rec', USER_V5, 'targetUserInfo')]),
    'STRU_CL_CAS_ASK_ACTION_RS_V3': (1184, ASK_1030 + [('rec', USER_V5, 'srcUserInfo'),
                                                      ('rec', USER_V5, 'targetUserInfo'),
                                                      ('int', 'q', '_'), ('int', 'q', '_'), ('int', 'q', '_')]),
    'STRU_CL_CAS_PRESENT_GOODS_RS': (1046, [
        ('int', 'i', '_'), ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'q', '_'), ('int', 'B', '_'),
        ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'B', '_'), ('text', 256, 'message')]),
    'STRU_CL_CAS_PRESENT_GOODS_ID': (1047, [
        ('int', 'i', '_'), ('int', 'q', 'srcUserId'), ('text', 21, '_'), ('int', 'q', 'dstUserId'),
        ('text', 21, '_'), ('int', 'I', 'giftId'), ('int', 'I', 'baseGiftId'), ('int', 'i', 'number'),
        ('text', 256, '_'), ('opt', [('int', 'i', '_')], {})]),
    'STRU_CL_CAS_PRESENT_GOODS_ID_V4': (1174, GOODS_V4),
    'STRU_CL_CAS_PRESENT_GOODS_ID_V5': (1185, GOODS_V4 + [('int', 'q', '_'), ('int', 'q', '_')]),
    'STRU_SVR_ACS_PACKAGE_PRESENT_RS': (20001, [
        ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'q', 'srcUserId'),
        ('int', 'q', 'dstUserId'), ('int', 'q', 'giftId'), ('int', 'i', 'baseGiftId'), ('int', 'i', '_'),
        ('int', 'i', 'number'), ('int', 'i', '_'), ('int', 'B', 'result'), ('text', 256, 'message'),
        ('int', 'q', '_'), ('int', 'q', '_'), ('int', 'q', '_'), ('int', 'q', '_'), ('int', 'B', '_'),
        ('int', 'B', '_'), ('int', 'i', '_'), ('int', 'i', '_'), ('text', 41, '_'), ('text', 21, '_'),
        ('text', 21, '_')]),
    # Room-query packets.
    'STRU_CL_CQS_CATEGORY_RQ': (4001, [
        ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'i', '_'),
        ('opt', [('int', 'B', 'fixedValue'), ('int', 'i', 'version'), ('int', 'I', '_')], {})]),
    'STRU_CL_CQS_ROOMSERCH_RQ': (4005, [
        ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'B', '_'), ('int', 'i', '_'),
        ('count', 'i', -1, 4, 'roomIdCount'), ('text', 41, 'roomIdText'),
        ('opt', [('int', 'B', 'fixedValue'), ('list', 'roomIdCount', 100, [('int', 'i', 'id')], 'roomIds'),
                 ('int', 'i', '_'), ('int', 'I', '_'), ('count', 'H', 0, 6, 'entryCount'),
                 ('list', 'entryCount', 5, ENTRY, 'entries')], {})]),
    'STRU_CL_CQS_INFO_ASK_RQ': (4008, [
        ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'i', '_'), ('int', 'H', 'askType'), ('int', 'q', '_'),
        ('opt', [('int', 'i', 'fixedValue'), ('int', 'I', '_'), ('count', 'H', 0, 6, 'entryCount'),
                 ('list', 'entryCount', 5, ENTRY, 'entries')], {})]),
    'STRU_CL_CQS_PRESENT_GOODS_ID': (4010, [
        ('int', 'i', '_'), ('text', 41, '_'), ('int', 'q', 'srcUserId'), ('text', 21, 'srcName'),
        ('int', 'q', 'dstUserId'), ('text', 21, 'dstName'), ('int', 'i', 'giftId'), ('int', 'i', 'baseGiftId'),
        ('int', 'i', 'number'), ('int', 'q', 'presentTime'), ('int', 'i', '_'), ('int', 'i', '_'),
        ('int', 'q', 'srcEquipState'), ('int', 'q', '_'), ('int', 'q', '_')]),
    'STRU_CL_CQS_NEW_BUGLE_ID': (4011, [
        ('int', 'i', '_'), ('int', 'q', '_'), ('text', 21, '_'), ('int', 'i', '_'), ('int', 'B', '_'),
        ('int', 'B', '_'), ('int', 'B', '_'), ('int', 'B', '_'), ('text', 57, '_'), ('int', 'B', '_'),
        ('int', 'I', '_'), ('text', 256, '_')]),
    'STRU_CL_CQS_ROOM_LIST_ID_V3': (4023, [
        ('int', 'q', '_'), ('int', 'i', '_'), ('int', 'B', '_'), ('int', 'i', '_'), ('int', 'i', '_'),
        ('count', 'i', -1, 12, 'roomCount'),
        ('list', 'roomCount', 10, [('rec', ROOM_INFO, 'room'), ('int', 'i', '_'), ('int', 'i', '_')], 'rooms')]),
}


def int_range(fmt):
    bits = struct.calcsize(fmt) * 8
    if fmt.islower():
        return -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    return 0, (1 << bits) - 1


class Gen:
    """Random values for a layout; returns (bytes, named values)."""

    def __init__(self, rng):
        self.rng = rng

    def value(self, field, local):
        kind = field[0]
        r = self.rng
        if kind == 'int':
            lo, hi = int_range(field[1])
            return r.choice([lo, hi, 0, 1, r.randint(lo, hi), r.randint(lo, hi)])
        if kind == 'count':
            return r.randint(field[2], field[3])
        if kind == 'text':
            return bytes(r.randint(1, 255) for _ in range(r.randint(0, min(field[1] - 1, 24))))
        if kind == 'block':
            return bytes(r.randint(0, 255) for _ in range(field[1]))
        if kind == 'cblock':
            return bytes(r.randint(0, 255) for _ in range(local[field[1]]))
        raise ValueError(kind)


def default_of(field, defaults, local):
    kind = field[0]
    name = field[-1]
    if name in defaults:
        d = defaults[name]
        return local[d] if isinstance(d, str) else d
    if kind in ('int', 'count'):
        return 0
    if kind == 'block':
        return bytes(field[1])
    if kind == 'cblock':
        return bytes(local[field[1]])
    return b''


def walk(layout, gen, out, named, prefix, local, marks, defaults=None):
    """Serialises a layout; with `defaults` set, every value is its default."""
    for field in layout:
        kind = field[0]
        if kind == 'opt':
            marks.append(len(out))
            walk(field[1], gen, out, named, prefix, local, [], field[2] if defaults is None else defaults)
            continue
        name = field[-1]
        full = prefix + name
        if kind == 'rec':
            walk(field[1], gen, out, named, full + '.', {}, [], defaults)
            continue
        if kind == 'list':
            n = max(0, min(local[field[1]], field[2]))
            for i in range(n):
                walk(field[3], gen, out, named, '%s[%d].' % (full, i), {}, [], defaults)
            continue
        v = gen.value(field, local) if defaults is None else default_of(field, defaults, local)
        local[name] = v
        if kind in ('int', 'count'):
            out += struct.pack('<' + field[1], v)
        elif kind == 'text':
            out += struct.pack('<H', len(v)) + v
        else:
            out += v
        if name != '_' and not name.endswith('._'):
            named[full.rstrip('.')] = v


def fmt_value(v):
    return 'hex:' + v.hex() if isinstance(v, bytes) else str(v)


def case(name, rng):
    msg_id, layout = RECORDS[name]
    out = bytearray(struct.pack('<H', msg_id))
    named, local, marks = {}, {}, []
    walk(layout, Gen(rng), out, named, '', local, marks)
    body = bytes(out)
    mand = marks[0] if marks else len(body)
    # For each optional group boundary: what the record holds when the body ends
    # there, written back out (the read groups, then every later group at its defaults).
    expected = []
    for i, mark in enumerate(marks):
        tail = bytearray()
        opt_fields = [f for f in layout if f[0] == 'opt'][i:]
        for f in opt_fields:
            walk(f[1], None, tail, {}, '', dict(local), [], f[2])
        expected.append('%d:%s' % (mark, (body[:mark] + bytes(tail)).hex()))
    return body, mand, expected, named


def cases(seed):
    rng = random.Random(seed)
    for name in RECORDS:
        for _ in range(4):
            yield name, case(name, rng)


def main():
    mode, seed = sys.argv[1], int(sys.argv[2])
    if mode == 'gen':
        for name, (body, mand, expected, named) in cases(seed):
            fields = ' '.join('%s=%s' % (k, fmt_value(v)) for k, v in named.items())
            print(name, body.hex(), mand, ','.join(expected) or '-', fields)
        return
    # check: the C++ repacks must decode to the generated values, byte for byte.
    want = [(name, body) for name, (body, _, _, _) in cases(seed)]
    got = [line.split() for line in sys.stdin.read().splitlines() if line.strip()]
    bad = 0
    if len(got) != len(want):
        print('bad count %d %d' % (len(got), len(want)))
        sys.exit(1)
    for (name, body), (gname, ghex) in zip(want, got):
        if gname != name or bytes.fromhex(ghex) != body:
            print('bad', name, ghex, body.hex())
            bad += 1
    print('ok' if bad == 0 else 'bad %d' % bad)


if __name__ == '__main__':
    main()
