#!/usr/bin/env python3
"""Tests of check_includes.py on a small tree made for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402


class LayersTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.targets = {}

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text=''):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)
        return path

    def target(self, name, dirs=(), deps=(), sources=(), recursive=True):
        self.targets[name] = {'deps': list(deps), 'recursive': recursive,
                              'dirs': [os.path.join(self.root, d) for d in dirs],
                              'sources': [os.path.join(self.root, s) for s in sources]}

    def faults(self):
        layers = check_includes.Layers({'root': self.root, 'targets': self.targets})
        return list(layers.faults())

    def test_include_of_a_linked_library_passes_and_of_a_higher_one_fails(self):
        self.write('src/low/Low.h', '#pragma once\n')
        self.write('src/low/Low.cpp', '#include "low/Low.h"\n#include "high/High.h"\n')
        self.write('src/high/High.h', '#include "low/Low.h"\n')
        self.write('src/high/High.cpp', '#include "high/High.h"\n')
        self.target('low', ['src/low'], sources=['src/low/Low.cpp'])
        self.target('high', ['src/high'], deps=['low'], sources=['src/high/High.cpp'])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('src/low/Low.cpp:2: "high/High.h" belongs to high', faults[0])

    def test_links_are_followed_through_the_chain(self):
        self.write('src/a/A.h')
        self.write('src/b/B.h', '#include "a/A.h"\n')
        self.write('app/main.cpp', '#include "a/A.h"\n#include "b/B.h"\n')
        self.target('a', ['src/a'])
        self.target('b', ['src/b'], deps=['a'])
        self.target('app', ['app'], deps=['b'], sources=['app/main.cpp'])
        self.assertEqual(self.faults(), [])

    def test_a_subfolder_library_is_not_reached_through_its_parent_folder(self):
        # platform/ui lies inside platform's folder; platform may not include it.
        self.write('platform/RunLoop.h')
        self.write('platform/RunLoop.cpp', '#include "platform/ui/View.h"\n')
        self.write('platform/ui/View.h', '#include "platform/RunLoop.h"\n')
        self.target('platform', ['platform'], sources=['platform/RunLoop.cpp'])
        self.target('ui', ['platform/ui'], deps=['platform'])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('belongs to ui, which platform does not link', faults[0])

    def test_files_of_one_folder_belong_to_the_target_compiling_them(self):
        # peers/ChatServer.* belong to the room peers although they sit next to the HTTP peer.
        self.write('peers/Host.h')
        self.write('peers/Http.cpp', '#include "peers/ChatServer.h"\n')
        self.write('peers/ChatServer.h', '#include "peers/Host.h"\n')
        self.write('peers/ChatServer.cpp', '#include "peers/ChatServer.h"\n')
        self.target('peers_http', ['peers'], sources=['peers/Http.cpp'], recursive=False)
        self.target('peers_room', [], deps=['peers_http'], sources=['peers/ChatServer.cpp'])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('peers/Http.cpp:1: "peers/ChatServer.h" belongs to peers_room', faults[0])

    def test_a_declared_library_that_no_file_includes_is_reported(self):
        self.write('src/a/A.h')
        self.write('src/b/B.h')
        self.write('src/screen/Screen.cpp', '#include "a/A.h"\n')
        self.target('a', ['src/a'])
        self.target('b', ['src/b'])
        self.target('screen', ['src/screen'], deps=['a', 'b'], sources=['src/screen/Screen.cpp'])
        faults = self.faults()
        self.assertEqual(faults, ['screen declares b, which no file of screen includes'])

    def test_a_suite_may_not_include_another_suites_helpers(self):
        self.write('tests/media/SimClock.h')
        self.write('tests/media/Clock_test.cpp', '#include "media/SimClock.h"\n')
        self.write('tests/data/Store_test.cpp', '#include "media/SimClock.h"\n')
        self.target('media_tests', ['tests/media'], sources=['tests/media/Clock_test.cpp'])
        self.target('data_tests', ['tests/data'], sources=['tests/data/Store_test.cpp'])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('tests/data/Store_test.cpp:1', faults[0])

    def test_sources_compiled_into_a_target_lend_it_their_owner(self):
        self.write('tests/media/Clips.h')
        self.write('tests/media/Clips.cpp', '#include "media/Clips.h"\n')
        self.write('bench/pipeline.cpp', '#include "tests/media/Clips.h"\n')
        self.target('media_tests', ['tests/media'], sources=['tests/media/Clips.cpp'])
        self.target('pipeline', [], sources=['bench/pipeline.cpp', 'tests/media/Clips.cpp'])
        self.assertEqual(self.faults(), [])

    def test_outside_and_missing_headers_are_not_checked(self):
        self.write('src/a/A.cpp', '#include <vector>\n#include "gtest/gtest.h"\n#include "nowhere/X.h"\n')
        self.target('a', ['src/a'], sources=['src/a/A.cpp'])
        self.assertEqual(self.faults(), [])


if __name__ == '__main__':
    unittest.main()
