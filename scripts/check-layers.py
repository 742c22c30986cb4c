#!/usr/bin/env python3
"""Checks the layers of the program (scripts/layers.txt, bottom first).

  check-layers.py [--symbols BUILD_DIR]

Fails (exit 1, one line per fault with file and line) when:
  - product code (every folder but tests, bench, fuzz, tools and the build
    support) includes a header of a higher layer, or a file that lies in no
    layer, or names a header of the source tree in any other way than by its
    plain path from the source root in quotes (no "../", no path relative
    to the including file, no <...>, no macro);
  - a file of product code lies in no layer;
  - the module graph (a .cpp with its .h) has a cycle;
  - CMakeLists.txt (with cmake/*.cmake) does not build a layer library from its folder (leaving
    out the layers nested in it), or a layer library links a library that
    is not below it, or links are set in a way this check cannot follow;
  - with --symbols: a built layer library uses a symbol that only a higher
    layer's library defines (a call the includes do not show).
"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
LAYERS_FILE = os.path.join('scripts', 'layers.txt')
# Not product code: test and tool programs, build support, generated trees.
NOT_PRODUCT = ('tests', 'bench', 'fuzz', 'tools', 'cmake', 'scripts', 'data')
SOURCE_EXT = ('.cpp', '.cc', '.cxx', '.c', '.h', '.hh', '.hpp', '.hxx', '.ipp', '.inc', '.tcc')
CMAKE_FILES = ['CMakeLists.txt'] + sorted(
    'cmake/' + f for f in os.listdir(os.path.join(ROOT, 'cmake')) if f.endswith('.cmake'))

faults = []


def fault(where, text):
    faults.append('%s: %s' % (where, text))


def read_layers():
    layers = []  # (library, folder)
    with open(os.path.join(ROOT, LAYERS_FILE)) as f:
        for n, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2:
                fault('%s:%d' % (LAYERS_FILE, n), 'expected "library folder"')
                continue
            layers.append((parts[0], parts[1].strip('/')))
    return layers


LAYERS = read_layers()
LIB_INDEX = {lib: i for i, (lib, _) in enumerate(LAYERS)}
FOLDERS = [folder for _, folder in LAYERS]


def layer_of(rel):
    """Index of the layer a file (path from the root, '/'-separated) lies in."""
    best = None
    for i, folder in enumerate(FOLDERS):
        if rel.startswith(folder + '/') and (best is None or len(folder) > len(FOLDERS[best])):
            best = i
    return best


def skipped_dir(rel):
    top = rel.split('/', 1)[0]
    return top.startswith('.') or top.startswith('build') or top in NOT_PRODUCT


def product_files():
    out = []
    for d, dirs, files in os.walk(ROOT):
        rel_d = os.path.relpath(d, ROOT).replace(os.sep, '/')
        if rel_d != '.' and skipped_dir(rel_d):
            dirs[:] = []
            continue
        for f in files:
            if f.endswith(SOURCE_EXT):
                out.append(f if rel_d == '.' else rel_d + '/' + f)
    return sorted(out)


INCLUDE = re.compile(r'^\s*(?:#|%:)\s*(include|include_next|import)\b\s*(.*)$')


def logical_lines(text):
    """Lines with backslash continuations joined, each with its first line number."""
    lines = text.split('\n')
    n = 0
    while n < len(lines):
        start = n
        line = lines[n]
        while line.endswith('\\') and n + 1 < len(lines):
            n += 1
            line = line[:-1] + lines[n]
        yield start + 1, line
        n += 1


def source_tree_name(path):
    """True when an <...> include names something of the source tree."""
    top = path.split('/', 1)[0]
    return top in FOLDERS or top in NOT_PRODUCT or os.path.exists(os.path.join(ROOT, path)) or \
        any(path.startswith(f + '/') for f in FOLDERS)


def check_includes():
    edges = {}
    for rel in product_files():
        src = layer_of(rel)
        node = os.path.splitext(rel)[0]
        edges.setdefault(node, set())
        if src is None:
            fault(rel, 'lies in no layer (folders of %s)' % LAYERS_FILE)
            continue
        with open(os.path.join(ROOT, rel), errors='replace') as f:
            text = f.read()
        for n, line in logical_lines(text):
            m = INCLUDE.match(line)
            if not m:
                continue
            where = '%s:%d' % (rel, n)
            arg = m.group(2).strip()
            if arg.startswith('<'):
                path = arg[1:].split('>', 1)[0]
                if source_tree_name(path):
                    fault(where, '<%s> names a header of the source tree; write "%s"' % (path, path))
                continue
            if not arg.startswith('"') or '"' not in arg[1:]:
                fault(where, 'include this check cannot follow: %s' % arg)
                continue
            path = arg[1:].split('"', 1)[0]
            parts = path.split('/')
            if '\\' in path or path.startswith('/') or any(p in ('', '.', '..') for p in parts):
                fault(where, '"%s" is not a plain path from the source root' % path)
                continue
            full = os.path.join(ROOT, path)
            if not os.path.isfile(full) or \
                    os.path.relpath(os.path.realpath(full), os.path.realpath(ROOT)).replace(os.sep, '/') != path:
                fault(where, '"%s" is no file by that path from the source root' % path)
                continue
            dst = layer_of(path)
            if dst is None:
                fault(where, 'includes "%s", which lies in no layer' % path)
                continue
            if dst > src:
                fault(where, 'includes "%s" of the higher layer %s (this file is in %s)' %
                      (path, LAYERS[dst][0], LAYERS[src][0]))
                continue
            target = os.path.splitext(path)[0]
            if target != node:
                edges[node].add(target)
    return edges


def check_cycles(edges):
    # Tarjan's strongly connected components, without recursion.
    index, low, on, stack, comps = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on.add(start)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in edges:
                    continue
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    advanced = True
                    break
                if w in on:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    comps.append(sorted(comp))
    for comp in comps:
        fault(comp[0], 'include cycle through the modules ' + ' '.join(comp))


def cmake_commands(rel):
    """(name, arguments, line) of each command of a CMake file."""
    with open(os.path.join(ROOT, rel)) as f:
        text = f.read()
    # Bracket comments, then line comments outside of quotes.
    text = re.sub(r'#\[(=*)\[.*?\]\1\]', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    clean = []
    for line in text.split('\n'):
        out, quoted = [], False
        for ch in line:
            if ch == '"':
                quoted = not quoted
            if ch == '#' and not quoted:
                break
            out.append(ch)
        clean.append(''.join(out))
    text = '\n'.join(clean)
    cmds = []
    for m in re.finditer(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(', text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            if text[i] == '(':
                depth += 1
            elif text[i] == ')':
                depth -= 1
            i += 1
        args = text[m.end():i - 1]
        cmds.append((m.group(1).lower(), args.split(), text.count('\n', 0, m.start()) + 1))
    return cmds


LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES'}


def check_cmake():
    made = {}  # layer library -> (folder, excludes, where)
    targets = {}  # project target -> kind
    links = []
    for rel in CMAKE_FILES:
        for name, args, line in cmake_commands(rel):
            where = '%s:%d' % (rel, line)
            joined = ' '.join(args)
            if 'LINK_INTERFACE_MULTIPLICITY' in joined:
                fault(where, 'LINK_INTERFACE_MULTIPLICITY: libraries must not link in a circle')
            if name in ('link_libraries',):
                fault(where, 'link_libraries links every target with everything')
            if name in ('set_property', 'set_target_properties') and re.search(r'\bLINK_LIBRARIES\b', joined):
                fault(where, 'link libraries set as a property; use target_link_libraries')
            if name == 'kvt_library' and args and args[0] != 'name':
                if args[0] in made:
                    fault(where, '%s made twice' % args[0])
                made[args[0]] = (args[1] if len(args) > 1 else '', args[2:], where)
                targets[args[0]] = 'STATIC'
            elif name == 'add_library' and args and not args[0].startswith('$'):
                targets[args[0]] = args[1] if len(args) > 1 else 'STATIC'
            elif name == 'add_executable' and args and not args[0].startswith('$'):
                targets[args[0]] = 'EXECUTABLE'
            elif name == 'target_link_libraries' and args:
                links.append((args[0], args[1:], where))
    for i, (lib, folder) in enumerate(LAYERS):
        if lib not in made:
            fault(CMAKE_FILES[0], '%s is not made with kvt_library(%s %s)' % (lib, lib, folder))
            continue
        dir_, excludes, where = made[lib]
        if dir_ != folder:
            fault(where, '%s is made from %s, not from its folder %s' % (lib, dir_, folder))
        nested = sorted(f for f in FOLDERS if f.startswith(folder + '/'))
        if sorted(excludes) != nested:
            fault(where, '%s must leave out exactly the layers nested in its folder: %s' %
                  (lib, ' '.join(nested) or '(none)'))
    for lib in made:
        if lib not in LIB_INDEX:
            fault(made[lib][2], '%s is made like a layer but is not in %s' % (lib, LAYERS_FILE))
    for target, items, where in links:
        if target not in LIB_INDEX:
            continue
        own = LIB_INDEX[target]
        for item in items:
            if item in LINK_KEYWORDS:
                continue
            if item.startswith('$') or '$<' in item:
                fault(where, '%s links %s, which this check cannot follow' % (target, item))
            elif item in LIB_INDEX:
                if LIB_INDEX[item] >= own:
                    fault(where, '%s links %s, which is not below it' % (target, item))
            elif item in targets:
                fault(where, '%s links %s, which is no layer below it' % (target, item))


def check_symbols(build):
    defined = {}  # mangled symbol -> set of layer indexes
    undefined = {}
    for i, (lib, _) in enumerate(LAYERS):
        path = os.path.join(build, 'lib%s.a' % lib)
        if not os.path.isfile(path):
            fault(path, 'not built')
            continue
        out = subprocess.run(['nm', '-g', path], capture_output=True, text=True, check=True).stdout
        undefined[i] = set()
        for line in out.split('\n'):
            parts = line.split()
            if len(parts) == 2 and parts[0] == 'U':
                undefined[i].add(parts[1])
            elif len(parts) == 3 and parts[1] not in 'Uw':
                defined.setdefault(parts[2], set()).add(i)
    for i, syms in undefined.items():
        bad = sorted(s for s in syms if s in defined and min(defined[s]) > i)
        for s in bad:
            demangled = subprocess.run(['c++filt', s], capture_output=True, text=True).stdout.strip() or s
            higher = ' '.join(LAYERS[j][0] for j in sorted(defined[s]))
            fault('lib%s.a' % LAYERS[i][0], 'uses %s, defined only higher up in %s' % (demangled, higher))


def main(argv):
    build = None
    if len(argv) == 3 and argv[1] == '--symbols':
        build = argv[2]
    elif len(argv) != 1:
        print(__doc__.strip().split('\n\n')[1], file=sys.stderr)
        return 2
    if not faults:
        check_cycles(check_includes())
        check_cmake()
        if build:
            check_symbols(build)
    for f in faults:
        print(f)
    order = ' < '.join(lib for lib, _ in LAYERS)
    if faults:
        print('layers: %d fault(s); the order is %s' % (len(faults), order))
        return 1
    print('layers: ok (%s)' % order)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
