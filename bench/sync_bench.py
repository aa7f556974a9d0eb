#!/usr/bin/env python3
"""The cost of a server sync (docs/sync.md, "Cost").

Starts a Radicale server on 127.0.0.1 with a private storage folder, fills
machine A with TASKS tasks and CONTACTS contacts, and measures with
ostrel-sync --once --verbose:

  1. the first sync up (A sends everything),
  2. the first sync down (B, an empty machine, receives everything),
  3. a sync with nothing to do,
  4. a sync with one change here (A changes one task and one contact),
  5. a sync with one change there (B receives those changes).

For each: seconds (wall), the helper's processor seconds, the requests it
made (its own count) and the summary line. Not part of ctest; run it on a
Release build:

  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build-bench --target ostrel-sync
  nice -n 10 bench/sync_bench.py --sync build-bench/bin/ostrel-sync [--tasks N] [--contacts N]

Unless --as-is is given, three costs of the server that have nothing to
do with the helper are turned off (see LAUNCHER): the fsync of every stored
item ([storage] _filesystem_fsync), the check of a new item's UID against
every stored item, and the scans of the server's cache folders after every
stored item. The last two make each PUT cost the server time in proportion
to the collection, so that a first sync of N items costs it N^2/2.
"""

import argparse
import os
import re
import resource
import shlex
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "schema", "tamo.sql")
USER = "bench"
PASSWORD = "bench-%d" % os.getpid()


# Radicale without three costs of its own that grow with the collection
# (unless run as it is): the fsync of every stored item, the check of a new
# item's UID against every stored item (has_uid reads them all), and the
# scans of its cache folders after every stored item (a stat per item).
# The helper sees the same answers either way.
LAUNCHER = """
import sys
if not %s:
    import radicale.storage
    from radicale.storage.multifilesystem import base, cache, history
    init = base.StorageBase.__init__
    def patched(self, configuration):
        init(self, configuration)
        self._filesystem_fsync = False
    base.StorageBase.__init__ = patched
    radicale.storage.BaseCollection.has_uid = lambda self, uid: False
    cache.CollectionPartCache._clean_item_cache = lambda self: None
    history.CollectionPartHistory._clean_history = lambda self: None
from radicale.__main__ import run
sys.argv[0] = "radicale"
run()
"""


def server_python():
    """The interpreter the radicale program runs with (its first line)."""
    with open(shutil.which("radicale")) as f:
        first = f.readline()
    return first[2:].strip().split()[0] if first.startswith("#!") else sys.executable


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(root, as_is):
    users = os.path.join(root, "users")
    subprocess.run(["htpasswd", "-c", "-i", "-B", "-C", "4", users, USER],
                   input=(PASSWORD + "\n").encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    config = os.path.join(root, "radicale.conf")
    with open(config, "w") as f:
        f.write("[storage]\nfilesystem_folder = %s\n" % os.path.join(root, "storage"))
        f.write("[auth]\ntype = htpasswd\nhtpasswd_filename = %s\n"
                "htpasswd_encryption = bcrypt\ndelay = 0\n" % users)
    port = free_port()
    log = open(os.path.join(root, "server.log"), "w")
    # The option is the server's private one: no configuration file sets it.
    launcher = LAUNCHER % ("True" if as_is else "False")
    proc = subprocess.Popen([server_python(), "-c", launcher, "--config", config, "--hosts", "127.0.0.1:%d" % port],
                            stdout=log, stderr=subprocess.STDOUT)
    for _ in range(300):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            return proc, port
        except OSError:
            if proc.poll() is not None:
                sys.exit("radicale stopped; see " + log.name)
            time.sleep(0.1)
    sys.exit("radicale did not start")


def machine(root, name, url, extra=""):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    db = sqlite3.connect(os.path.join(folder, "Tamo.qdb"))
    with open(SCHEMA) as f:
        db.executescript(f.read())
    db.commit()
    with open(os.path.join(folder, "ostrel-organizer.ini"), "w") as f:
        f.write("[Sync]\nUrl=%s\nUser=%s\nPasswordCommand=printf %%s \"$OSTREL_BENCH_SECRET\"\n%s"
                % (url, USER, extra))
    return folder, db


def fill(db, tasks, contacts):
    base = 46400.5
    db.executemany(
        "INSERT INTO ToDo (MesType, FirstDT, ShowDT, Title, Comment, ElapseInt, ElapseType) "
        "VALUES (0, ?, ?, ?, ?, 1, 2)",
        ((base + i / 24.0, base + i / 24.0, "Task %d" % i, "Comment of task %d" % i) for i in range(tasks)))
    db.executemany(
        "INSERT INTO AddressBook (LastName, FirstName, Birthday, MobilePhone, Mail, Address, Comment) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        (("Last%d" % i, "First%d" % i, 30000.0 + i, "+1 555 %07d" % i, "p%d@example.org" % i,
          "%d Long Street, Town" % i, "Met at %d" % i) for i in range(contacts)))
    db.commit()


def server_cpu(server):
    """The server's processor seconds so far (Linux)."""
    try:
        with open("/proc/%d/stat" % server.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return float("nan")


def sync(binary, folder, label, results, server, wrap=()):
    env = dict(os.environ, OSTREL_BENCH_SECRET=PASSWORD)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    server_before = server_cpu(server)
    start = time.monotonic()
    p = subprocess.run(list(wrap) + [binary, "--once", "--verbose", "--data-dir", folder], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    server_used = server_cpu(server) - server_before
    err = p.stderr.decode(errors="replace")
    if p.returncode != 0:
        sys.exit("%s: exit %d\n%s" % (label, p.returncode, err[-2000:]))
    m = re.search(r"(\d+) requests", err)
    requests = int(m.group(1)) if m else -1
    summary = p.stdout.decode().strip()
    results.append((label, wall, cpu, server_used, requests, summary))
    print("%-40s %8.1f s  helper %6.1f s cpu  server %7.1f s cpu %7d requests   %s"
          % (label, wall, cpu, server_used, requests, summary), flush=True)


def setting(folder, key):
    with open(os.path.join(folder, "ostrel-organizer.ini")) as f:
        for line in f:
            if line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    return ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sync", required=True, help="the ostrel-sync program")
    ap.add_argument("--tasks", type=int, default=10000)
    ap.add_argument("--contacts", type=int, default=10000)
    ap.add_argument("--as-is", action="store_true",
                    help="run the server as it is (fsync, UID check and cache scans on every stored item)")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("--wrap", default="", help="a command put before the first sync up, e.g. "
                    "'perf record -g -o up.data' (its processor time is counted too)")
    args = ap.parse_args()
    binary = os.path.abspath(args.sync)
    for tool in ("radicale", "htpasswd"):
        if not shutil.which(tool):
            sys.exit(tool + " is not installed")

    root = tempfile.mkdtemp(prefix="ostrel-sync-bench-")
    server = None
    try:
        server, port = start_server(root, args.as_is)
        url = "http://127.0.0.1:%d/" % port
        results = []
        a, adb = machine(root, "a", url)
        fill(adb, args.tasks, args.contacts)
        print("%d tasks, %d contacts; server %s" % (
            args.tasks, args.contacts, "as it is" if args.as_is else "without its per-item scans and fsync"))
        wrap = shlex.split(args.wrap)
        sync(binary, a, "first sync up (A sends all)", results, server, wrap)
        collections = "Calendar=%s\nAddressBook=%s\n" % (setting(a, "Calendar"), setting(a, "AddressBook"))
        b, _ = machine(root, "b", url, collections)
        sync(binary, b, "first sync down (B receives all)", results, server)
        sync(binary, a, "nothing to do (A)", results, server)
        adb.execute("UPDATE ToDo SET Title = Title || ' changed' WHERE TDID = (SELECT Min(TDID) FROM ToDo)")
        adb.execute("UPDATE AddressBook SET Comment = 'changed' WHERE ABID = (SELECT Min(ABID) FROM AddressBook)")
        adb.commit()
        sync(binary, a, "one change here (A: 1 task, 1 contact)", results, server)
        sync(binary, b, "one change there (B receives them)", results, server)
        sync(binary, b, "nothing to do (B)", results, server)
    finally:
        if server:
            server.terminate()
            server.wait()
        if args.keep:
            print("kept", root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
