#!/usr/bin/env python3
"""The house's floors only look down.

Reads the quoted #include lines of every source of every floor (and of the
resource scripts and id headers of the program) and fails, naming the file and
the include, on an include of a higher floor or of a floor's neighbour it
must not see, and on a circle across floors. It also checks that each floor
of the program links only the floor below it in the build.

Floors, bottom to top: platform, foundation, model, shell, render, panes, app.
The companion libraries and the plug-ins stand beside the program and see
model, foundation and platform only. An id header of resources/program/
belongs to the lowest floor whose resource script includes it (the floors'
CMakeLists.txt name their scripts).

usage: check_floors.py <source root>
"""
import os
import re
import sys

FLOORS = ['platform', 'foundation', 'model', 'shell', 'render', 'panes', 'app']
PROGRAM = ['shell', 'render', 'panes', 'app']
BESIDE = ['libs', 'plugins']  # see model and below
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.c', '.inl')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank(floor):
    return FLOORS.index('model') + 0.5 if floor in BESIDE else FLOORS.index(floor)


def sources(root, folder):
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, name)


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def floor_calls(root):
    """Each program floor's vesk_program_floor call: floor, target, arguments."""
    for floor in PROGRAM:
        path = os.path.join(root, floor, 'CMakeLists.txt')
        if not os.path.exists(path):
            continue
        m = re.search(r'vesk_program_floor\((.*?)\)', open(path, encoding='utf-8').read(), re.S)
        if m:
            words = m.group(1).split()
            yield floor, words[0], words[2:]


def floor_scripts(root):
    """Resource scripts of each program floor, as its CMakeLists.txt names them."""
    scripts = {}
    for floor, _, words in floor_calls(root):
        if 'RESOURCES' in words:
            for word in words[words.index('RESOURCES') + 1:]:
                if word.isupper():
                    break
                scripts[word] = floor
    return scripts


def floor_links(root):
    """The floor (or, when it names no floor, the target) each program floor's LOWER names."""
    calls = list(floor_calls(root))
    targets = {target: floor for floor, target, _ in calls}
    return {floor: targets.get(words[words.index('LOWER') + 1], words[words.index('LOWER') + 1])
            for floor, _, words in calls if 'LOWER' in words}


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    resources = os.path.join(root, 'resources', 'program')
    problems = []

    # Where every header of a floor lives, by name (names are unique).
    home = {}
    for floor in FLOORS + BESIDE:
        for path in sources(root, floor):
            home.setdefault(os.path.basename(path), floor)

    # The id headers: the lowest floor whose resource script includes them;
    # a header no script names takes the floor of the header including it.
    scripts = floor_scripts(root)
    id_headers = sorted(n for n in os.listdir(resources) if n.endswith('.h')) if os.path.isdir(resources) else []
    id_floor = {}
    for script, floor in scripts.items():
        path = os.path.join(resources, script)
        if not os.path.exists(path):
            problems.append(f'{floor}/CMakeLists.txt: resource script {script} does not exist')
            continue
        for _, name in includes(path):
            name = os.path.basename(name)
            if name in id_headers and (name not in id_floor or rank(floor) < rank(id_floor[name])):
                id_floor[name] = floor
    pending = list(id_floor)
    while pending:
        header = pending.pop()
        for _, name in includes(os.path.join(resources, header)):
            name = os.path.basename(name)
            if name in id_headers and name not in id_floor:
                id_floor[name] = id_floor[header]
                pending.append(name)
    for name in id_headers:
        if name not in id_floor:
            problems.append(f'resources/program/{name}: no floor\'s resource script includes it')
        else:
            home.setdefault(name, id_floor[name])

    def check(path, floor):
        rel = os.path.relpath(path, root)
        for number, name in includes(path):
            target = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if os.path.exists(target) and os.path.relpath(target, root).split(os.sep)[0] in FLOORS + BESIDE:
                other = os.path.relpath(target, root).split(os.sep)[0]
            else:
                other = home.get(os.path.basename(name))
            if other is None or other == floor:
                continue
            edges.setdefault((floor, other), []).append(f'{rel}:{number}: #include "{name}"')
            allowed = rank(other) < rank(floor) and not (floor in BESIDE and rank(other) > FLOORS.index('model'))
            if floor in BESIDE and other in BESIDE:
                allowed = False
            if not allowed:
                problems.append(f'{rel}:{number}: #include "{name}" looks up from {floor}/ to {other}/')

    edges = {}
    for floor in FLOORS + BESIDE:
        if floor == 'platform':
            continue  # the layer over Qt, EGL and POSIX includes only itself
        for path in sources(root, floor):
            check(path, floor)
    for name in id_headers:
        if name in id_floor:
            check(os.path.join(resources, name), id_floor[name])
    for script, floor in scripts.items():
        if os.path.exists(os.path.join(resources, script)):
            check(os.path.join(resources, script), floor)

    # A circle across floors: a path of includes from a floor back to itself.
    graph = {}
    for (a, b) in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                circle = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                hops = [f'  {a} -> {b}: {edges[(a, b)][0]}' for a, b in zip(circle, circle[1:])]
                problems.append('circle across floors ' + ' -> '.join(circle) + '\n' + '\n'.join(hops))
            elif not state.get(nxt):
                visit(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if not state.get(node):
            visit(node, [node])

    # The build: each floor's library links a floor below it.
    for floor, lower in floor_links(root).items():
        if lower not in FLOORS or rank(lower) >= rank(floor):
            problems.append(f'{floor}/CMakeLists.txt: the floor links {lower}, not a floor below it')

    for problem in problems:
        print(problem)
    checked = sum(len(v) for v in edges.values())
    print(f'{len(problems)} problem(s) in {checked} includes across floors')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
