#!/usr/bin/env python3
"""The floor guard finds what it must: a small house with known faults."""
import os
import subprocess
import sys
import tempfile

GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_floors.py')


def write(root, path, text):
    path = os.path.join(root, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def house(root, faults):
    write(root, 'platform/include/windows.h', '')
    write(root, 'foundation/TextString.h', '#include "windows.h"\n')
    write(root, 'model/Joint.h', '#include "TextString.h"\n')
    write(root, 'shell/CMakeLists.txt', 'vesk_program_floor(VeskShell shell\n  LIBS model\n  RESOURCES files.rc)\n')
    lower = faults.get('render links', 'VeskShell')
    write(root, 'render/CMakeLists.txt', f'vesk_program_floor(VeskRender render\n  LOWER {lower}\n  RESOURCES view.rc)\n')
    write(root, 'app/CMakeLists.txt', 'vesk_program_floor(VeskProgram app\n  LOWER VeskRender\n  RESOURCES app.rc)\n')
    write(root, 'resources/program/files.rc', '#include "FileIds.h"\n')
    write(root, 'resources/program/view.rc', '#include "ViewIds.h"\n')
    write(root, 'resources/program/app.rc', '#include "AppIds.h"\n')
    write(root, 'resources/program/FileIds.h', faults.get('FileIds.h', ''))
    write(root, 'resources/program/ViewIds.h', '#include "FileIds.h"\n')
    write(root, 'resources/program/AppIds.h', '')
    write(root, 'shell/VeskDoc.h', '#include "Joint.h"\n' + faults.get('VeskDoc.h', ''))
    write(root, 'shell/VeskDoc.cpp', '#include "VeskDoc.h"\n#include "FileIds.h"\n' + faults.get('VeskDoc.cpp', ''))
    write(root, 'render/VeskView.cpp', '#include "VeskDoc.h"\n#include "ViewIds.h"\n' + faults.get('VeskView.cpp', ''))
    write(root, 'app/MainFrame.h', '#include "VeskView.h"\n')
    write(root, 'render/VeskView.h', '')
    write(root, 'plugins/x/Export.cpp', '#include "Joint.h"\n' + faults.get('Export.cpp', ''))


def run(faults):
    with tempfile.TemporaryDirectory() as root:
        house(root, faults)
        done = subprocess.run([sys.executable, GUARD, root], capture_output=True, text=True)
        return done.returncode, done.stdout


CASES = [
    # (faults, expected exit status, texts the report must hold)
    ({}, 0, ['0 problem(s)']),
    ({'VeskDoc.cpp': '#include "MainFrame.h"\n'},
     1, ['shell/VeskDoc.cpp:3: #include "MainFrame.h" looks up from shell/ to app/', 'circle across floors']),
    ({'VeskDoc.h': '#include "ViewIds.h"\n'}, 1, ['shell/VeskDoc.h:2: #include "ViewIds.h" looks up from shell/ to render/']),
    ({'FileIds.h': '#include "AppIds.h"\n'},
     1, ['resources/program/FileIds.h:1: #include "AppIds.h" looks up from shell/ to app/']),
    ({'render links': 'VeskProgram'}, 1, ['render/CMakeLists.txt: the floor links app, not a floor below it']),
    ({'Export.cpp': '#include "VeskDoc.h"\n'},
     1, ['plugins/x/Export.cpp:2: #include "VeskDoc.h" looks up from plugins/ to shell/']),
]


def main():
    failures = 0
    for faults, status, texts in CASES:
        code, out = run(faults)
        missing = [t for t in texts if t not in out]
        if code != status or missing:
            failures += 1
            print(f'FAIL {faults}: status {code} (expected {status}), missing {missing}\n{out}')
    print(f'{len(CASES) - failures} of {len(CASES)} cases hold')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
