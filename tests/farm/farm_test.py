#!/usr/bin/env python3
"""The farm end to end on a real Slurm cluster of one node, brought up for these tests and torn
down by the process ids it started (munged, slurmctld, slurmd on 127.0.0.1, every file in a
temporary folder): a UDIM bake and a turntable give the same pixels as one process; the manifest
and the contact sheet say what was made; a task that fails or is cancelled is named with its state,
job, node and log, an older file left where it failed is not taken as finished, and --resume redoes
only what is not finished; a gather that cannot make its contact sheet fails the run; --dry-run
writes nothing, and bad input (a read-only output folder among it) submits nothing.

    python3 tests/farm/farm_test.py BUILD_DIR
"""
import json
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux")
RENDER = os.path.join(BUILD, "renderer", "vantrel-render")
FARM = os.path.join(BUILD, "renderer", "vantrel-farm")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    """munged, slurmctld and slurmd in the foreground, as child processes of the tests."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vantrel-slurm-")
        self.processes = []
        self.env = dict(os.environ, SLURM_CONF=os.path.join(self.folder, "slurm.conf"))

    def start(self):
        f = self.folder
        key = os.path.join(f, "munge.key")
        with open(key, "wb") as out:
            out.write(os.urandom(1024))
        os.chmod(key, 0o400)
        socket_path = os.path.join(f, "munge.socket")
        self.spawn(["munged", "--foreground", "--force", f"--key-file={key}",
                    f"--socket={socket_path}", f"--pid-file={f}/munged.pid",
                    f"--log-file={f}/munged.log", f"--seed-file={f}/munge.seed"], "munged")
        self.wait(lambda: os.path.exists(socket_path), "munged's socket")
        host = socket.gethostname().split(".")[0]
        for sub in ("state", "spool"):
            os.makedirs(os.path.join(f, sub))
        with open(self.env["SLURM_CONF"], "w") as out:
            out.write(f"""ClusterName=vantreltest
SlurmctldHost={host}(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort={free_port()}
SlurmdPort={free_port()}
AuthType=auth/munge
AuthInfo=socket={socket_path}
CredType=cred/munge
StateSaveLocation={f}/state
SlurmdSpoolDir={f}/spool
SlurmctldPidFile={f}/slurmctld.pid
SlurmdPidFile={f}/slurmd.pid
SlurmctldLogFile={f}/slurmctld.log
SlurmdLogFile={f}/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName={host} NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes={host} Default=YES MaxTime=INFINITE State=UP
""")
        self.spawn(["slurmctld", "-D", "-f", self.env["SLURM_CONF"]], "slurmctld")
        self.spawn(["slurmd", "-D", "-f", self.env["SLURM_CONF"]], "slurmd")
        self.wait(lambda: "idle" in self.run(["sinfo", "-h", "-o", "%T"]).stdout, "an idle node")

    def spawn(self, command, name):
        with open(os.path.join(self.folder, name + ".out"), "w") as log:
            self.processes.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                                   env=self.env))

    def wait(self, ready, what, seconds=30):
        end = time.monotonic() + seconds
        while not ready():
            if time.monotonic() > end:
                logs = "".join(open(os.path.join(self.folder, n)).read()[-2000:]
                               for n in os.listdir(self.folder) if n.endswith((".out", ".log")))
                raise RuntimeError(f"no {what} after {seconds} s:\n{logs}")
            time.sleep(0.2)

    def run(self, command, **kwargs):
        return subprocess.run(command, capture_output=True, text=True, env=self.env, **kwargs)

    def job_ids(self):
        out = self.run(["scontrol", "show", "job", "-o"]).stdout
        return {line.split()[0] for line in out.splitlines() if line.startswith("JobId=")}

    def stop(self):
        for p in reversed(self.processes):
            p.terminate()
        for p in reversed(self.processes):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


CLUSTER = None


def setUpModule():
    global CLUSTER
    CLUSTER = Cluster()
    try:
        CLUSTER.start()
    except BaseException:
        CLUSTER.stop()
        raise


def tearDownModule():
    CLUSTER.stop()


def boxes_obj(tiles):
    """A box of its own for each UDIM tile (u, v of the tile's corner), its six faces islands in a
    3 x 2 grid of that tile; the boxes stand apart and differ in size."""
    lines, vertex = [], 1
    for b, (tu, tv) in enumerate(tiles):
        low = [3.0 * b, 0.0, 0.0]
        high = [low[0] + 1.0 + 0.5 * b, 1.0, 0.4 + 0.2 * b]
        faces = [(0, 1, 0, 0), (1, 1, 1, 0), (2, 1, 2, 0), (2, -1, 0, 1), (0, -1, 1, 1), (1, -1, 2, 1)]
        for i, (axis, side, column, row) in enumerate(faces):
            a, c = (axis + 1) % 3, (axis + 2) % 3
            u0, v0 = tu + column / 3 + 0.05, tv + row / 2 + 0.05
            u1, v1 = tu + (column + 1) / 3 - 0.05, tv + (row + 1) / 2 - 0.05
            for ca, cc in ((0, 0), (1, 0), (1, 1), (0, 1)) if side > 0 else ((0, 0), (0, 1), (1, 1), (1, 0)):
                p = [0.0, 0.0, 0.0]
                p[axis] = high[axis] if side > 0 else low[axis]
                p[a] = high[a] if ca else low[a]
                p[c] = high[c] if cc else low[c]
                lines.append(f"v {p[0]} {p[1]} {p[2]}")
                lines.append(f"vt {u1 if ca else u0} {v1 if cc else v0}")
            lines.append(f"f {vertex}/{vertex} {vertex + 1}/{vertex + 1} {vertex + 2}/{vertex + 2} "
                         f"{vertex + 3}/{vertex + 3}")
            vertex += 4
    return "\n".join(lines) + "\n"


def identical(a, b):
    """Whether two images hold the same values in every channel of every pixel."""
    return subprocess.run(["idiff", "-q", "-fail", "0", "-warn", "0", a, b],
                          capture_output=True).returncode == 0


def read_only(folder):
    """Makes a folder that its owner cannot write into, root included (an immutable folder for
    root, whom permission bits do not stop); returns what undoes it."""
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        return lambda: os.chmod(folder, 0o755)
    done = subprocess.run(["chattr", "+i", folder], capture_output=True, text=True)
    if done.returncode != 0:
        raise unittest.SkipTest(f"cannot make a folder read-only for root here: {done.stderr}")
    return lambda: subprocess.run(["chattr", "-i", folder], check=True)


def tree(folder):
    return sorted(os.path.join(d, n) for d, subs, files in os.walk(folder) for n in subs + files)


class Farm(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vantrel-farm-")
        # A cleanup, not tearDown: it runs after those a test adds (a read-only folder undone).
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.mesh = os.path.join(self.folder, "boxes.obj")
        with open(self.mesh, "w") as out:
            out.write(boxes_obj([(0, 0), (1, 0), (0, 1)]))  # tiles 1001, 1002, 1011
        self.host = socket.gethostname().split(".")[0]

    def farm(self, *arguments, env=None):
        return subprocess.run([FARM] + list(arguments), capture_output=True, text=True,
                              env=env or CLUSTER.env, cwd=self.folder, timeout=300)

    def start_farm(self, *arguments, env=None):
        """The farm in the background; returns it and the array and gather job ids it printed."""
        farm = subprocess.Popen([FARM] + list(arguments), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env or CLUSTER.env,
                                cwd=self.folder)
        self.addCleanup(self.stop_farm, farm)
        line = farm.stdout.readline()
        match = re.search(r"array job (\d+) .*gather job (\d+)", line)
        if not match:
            farm.kill()
            self.fail(line + farm.stderr.read())
        farm.jobs = match.groups()
        return farm, match.group(1), match.group(2)

    def stop_farm(self, farm):
        """After a test that failed half-way: no farm left waiting, no job left running."""
        if farm.poll() is None:
            farm.kill()
            farm.communicate()
        if getattr(farm, "jobs", None):
            CLUSTER.run(["scancel"] + list(farm.jobs))

    def bake_options(self, exr, resolution=32):
        png = exr.replace(".exr", ".png")
        return ["--mesh", self.mesh, "--udim", "--resolution", str(resolution), "--samples", "4",
                "--exr", exr, "--png", png]

    def manifest(self, name):
        with open(os.path.join(self.folder, name + ".manifest.json")) as f:
            manifest = json.load(f)
        return manifest, {i["item"]: i for i in manifest["items"]}

    def test_a_udim_bake_is_the_bake_of_one_process_with_a_manifest_and_contact_sheet(self):
        out = os.path.join(self.folder, "farm", "thick.exr")
        run = self.farm("--wait", "--per-task", "2", "bake", *self.bake_options(out),
                        "--map", "backDistance=" + os.path.join(self.folder, "farm",
                                                                "thick.<UDIM>.tif"))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        self.assertIn("(2 tasks, 3 tiles)", run.stdout)
        single = os.path.join(self.folder, "single", "thick.exr")
        done = subprocess.run([RENDER, "--quiet", "bake"] + self.bake_options(single),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        for tile in (1001, 1002, 1011):
            self.assertTrue(identical(os.path.join(self.folder, "farm", f"thick.{tile}.exr"),
                                      os.path.join(self.folder, "single", f"thick.{tile}.exr")),
                            tile)
        manifest, items = self.manifest(os.path.join("farm", "thick"))
        self.assertEqual(set(items), {"tile 1001", "tile 1002", "tile 1011"})
        self.assertTrue(manifest["finished"])
        self.assertEqual(manifest["contactSheet"],
                         os.path.join(self.folder, "farm", "thick.contact.png"))
        for name, item in items.items():
            self.assertTrue(item["finished"], name)
            self.assertEqual((item["exitCode"], item["state"]), (0, "COMPLETED"), name)
            self.assertEqual(item["run"], manifest["run"])
            self.assertGreater(item["texelsCovered"], 100)
            self.assertEqual(item["node"], self.host)
            self.assertTrue(os.path.isfile(item["log"]), item["log"])
            self.assertEqual(os.path.basename(item["log"]), f"task-{item['job']}.log")
            self.assertEqual([f["kind"] for f in item["files"]], ["exr", "png", "map"])
            for f in item["files"]:
                self.assertEqual((f["bytes"], f["modifiedNs"]),
                                 (os.stat(f["path"]).st_size, os.stat(f["path"]).st_mtime_ns))
        self.assertEqual(items["tile 1001"]["job"], items["tile 1002"]["job"])
        self.assertNotEqual(items["tile 1001"]["job"], items["tile 1011"]["job"])
        self.assertTrue(items["tile 1002"]["files"][2]["path"].endswith("thick.1002.tif"))
        # Two tiles across (u 0 and 1), two up (v 0 and 1): a 2 x 2 sheet, one cell empty.
        info = subprocess.run(["oiiotool", "--info", manifest["contactSheet"]],
                              capture_output=True, text=True)
        self.assertIn("512 x  512", info.stdout)

    def test_a_turntable_is_the_frames_of_one_process(self):
        out = os.path.join(self.folder, "farm", "spin.exr")
        common = ["--mesh", self.mesh, "--width", "32", "--height", "20", "--samples", "4"]
        # --threads 2 of the user's: the farm's, from the task's one CPU, comes after it.
        run = self.farm("--wait", "--cpus-per-task", "1", "render", *common, "--threads", "2",
                        "--frames", "3", "--exr", out)
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        for k, degrees in ((1, "0"), (2, "120"), (3, "240")):
            single = os.path.join(self.folder, f"single.{k}.exr")
            done = subprocess.run([RENDER, "--quiet"] + common +
                                  ["--turntable", degrees, "--exr", single, "--png",
                                   os.path.join(self.folder, f"single.{k}.png")],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(identical(os.path.join(self.folder, "farm", f"spin.{k:04d}.exr"),
                                      single), k)
        manifest, items = self.manifest(os.path.join("farm", "spin"))
        self.assertEqual([i["item"] for i in manifest["items"]], ["frame 1", "frame 2", "frame 3"])
        for item in items.values():
            self.assertGreater(item["pixelsHit"], 0)
            self.assertEqual(item["threads"], 1)
            # Without --png the pictures are where the renderer puts them by default.
            self.assertTrue(item["files"][1]["path"].startswith(
                os.path.join(self.folder, "out", "vantrel.")), item["files"])

    def test_a_failed_task_is_named_and_resume_redoes_only_it(self):
        out = os.path.join(self.folder, "farm", "thick.exr")
        # A folder where tile 1002's image goes: that tile's renderer cannot write it.
        os.makedirs(os.path.join(self.folder, "farm", "thick.1002.exr"))
        run = self.farm("--wait", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 1, run.stderr + run.stdout)
        array = re.search(r"array job (\d+)", run.stdout).group(1)
        self.assertRegex(run.stderr, rf"tile 1002 is not finished; task 1 \(job {array}_1 on "
                                     rf"{self.host}\) ended FAILED, exit code 1")
        self.assertIn(f"task-{array}_1.log", run.stderr)
        self.assertIn("thick.1002.exr was not written by run", run.stderr)
        self.assertNotIn("tile 1001", run.stderr)
        first = os.path.getmtime(os.path.join(self.folder, "farm", "thick.1001.exr"))
        os.rmdir(os.path.join(self.folder, "farm", "thick.1002.exr"))
        run = self.farm("--wait", "--resume", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        self.assertIn("(1 tasks, 1 tiles, 2 finished before)", run.stdout)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "farm", "thick.1002.exr")))
        self.assertEqual(os.path.getmtime(os.path.join(self.folder, "farm", "thick.1001.exr")),
                         first)
        # The failed task's log stays, and the manifest names the log of each tile's own task.
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "farm", "thick.farm",
                                                    f"task-{array}_1.log")))
        _, items = self.manifest(os.path.join("farm", "thick"))
        self.assertIn(f"task-{array}_0.log", items["tile 1001"]["log"])
        self.assertNotIn(f"task-{array}_", items["tile 1002"]["log"])
        self.assertTrue(all(os.path.isfile(i["log"]) for i in items.values()))

    def test_stale_files_of_a_tile_that_failed_are_not_finished(self):
        out = os.path.join(self.folder, "farm", "<UDIM>", "thick.exr")
        run = self.farm("--wait", "bake", *self.bake_options(out, 16))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        tile = os.path.join(self.folder, "farm", "1002")
        stale = os.stat(os.path.join(tile, "thick.exr"))
        # Again at another resolution, tile 1002's folder made read-only after the farm checked
        # it: the array is held until then.
        farm, array, gather = self.start_farm("--wait", "--sbatch-arg=--hold", "bake",
                                              *self.bake_options(out, 32))
        # Resuming a run that has not ended would make its tiles twice.
        early = self.farm("--resume", "bake", *self.bake_options(out, 32))
        self.assertEqual(early.returncode, 1, early.stderr + early.stdout)
        self.assertIn(f"(array job {array}, gather job {gather}) has not ended", early.stderr)
        undo = read_only(tile)
        try:
            for job in (array, gather):
                released = CLUSTER.run(["scontrol", "release", job])
                self.assertEqual(released.returncode, 0, released.stderr)
            stdout, stderr = farm.communicate(timeout=300)
        finally:
            undo()
        self.assertEqual(farm.returncode, 1, stderr + stdout)
        self.assertIn("tile 1002 is not finished", stderr)
        self.assertIn(os.path.join(tile, "thick.exr") + " was not written by run", stderr)
        self.assertIn("(the file there is older)", stderr)
        self.assertNotIn("tile 1001", stderr)
        self.assertEqual(os.stat(os.path.join(tile, "thick.exr")).st_mtime_ns, stale.st_mtime_ns)
        manifest, items = self.manifest(os.path.join("farm", "thick"))
        self.assertFalse(manifest["finished"])
        failed = items["tile 1002"]
        self.assertEqual((failed["finished"], failed["state"], failed["task"], failed["job"],
                          failed["node"]), (False, "FAILED", 1, f"{array}_1", self.host))
        self.assertEqual([f["whole"] for f in failed["files"]], [False, False])
        self.assertTrue(items["tile 1001"]["finished"])
        kept = os.stat(os.path.join(self.folder, "farm", "1001", "thick.exr")).st_mtime_ns
        run = self.farm("--wait", "--resume", "bake", *self.bake_options(out, 32))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        self.assertIn("(1 tasks, 1 tiles, 2 finished before)", run.stdout)
        info = subprocess.run(["oiiotool", "--info", os.path.join(tile, "thick.exr")],
                              capture_output=True, text=True)
        self.assertIn("32 x   32", info.stdout)
        self.assertEqual(os.stat(os.path.join(self.folder, "farm", "1001", "thick.exr")).st_mtime_ns,
                         kept)

    def test_a_cancelled_task_is_reported_as_cancelled(self):
        started = os.path.join(self.folder, "started")
        slow = os.path.join(self.folder, "slow-render")
        with open(slow, "w") as out:  # the renderer, but tile 1002's waits to be cancelled
            out.write(f"""#!/bin/sh
case " $* " in *" --tiles 1002 "*) touch {shlex.quote(started)}; sleep 120; exit 1;; esac
exec {shlex.quote(RENDER)} "$@"
""")
        os.chmod(slow, 0o755)
        out = os.path.join(self.folder, "farm", "thick.exr")
        farm, array, _ = self.start_farm("--wait", "bake", *self.bake_options(out),
                                         env=dict(CLUSTER.env, VANTREL_RENDER=slow))
        CLUSTER.wait(lambda: os.path.exists(started), "tile 1002's task", 120)
        cancelled = CLUSTER.run(["scancel", f"{array}_1"])
        self.assertEqual(cancelled.returncode, 0, cancelled.stderr)
        stdout, stderr = farm.communicate(timeout=300)
        self.assertEqual(farm.returncode, 1, stderr + stdout)
        self.assertIn(f"tile 1002 is not finished; task 1 (job {array}_1 on {self.host}) ended "
                      "CANCELLED, signal 15", stderr)
        self.assertNotIn("tile 1001", stderr)
        _, items = self.manifest(os.path.join("farm", "thick"))
        entry = items["tile 1002"]
        self.assertEqual((entry["finished"], entry["state"], entry["task"], entry["job"],
                          entry["node"]), (False, "CANCELLED", 1, f"{array}_1", self.host))
        self.assertTrue(items["tile 1001"]["finished"] and items["tile 1011"]["finished"])

    def test_a_gather_that_cannot_make_its_contact_sheet_fails_the_run(self):
        # The jobs' PATH has no oiiotool (the tasks need none: they run the renderer by its path).
        empty = os.path.join(self.folder, "empty-bin")
        os.makedirs(empty)
        out = os.path.join(self.folder, "farm", "thick.exr")
        run = self.farm("--wait", f"--sbatch-arg=--export=ALL,PATH={empty}", "bake",
                        *self.bake_options(out))
        self.assertEqual(run.returncode, 1, run.stderr + run.stdout)
        self.assertRegex(run.stderr, r"the gather \(job \d+\) ended FAILED, exit code 1: cannot "
                                     r"make the contact sheet .* no oiiotool")
        self.assertNotIn("finished:", run.stdout)
        self.assertNotIn("not finished", run.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "farm", "thick.contact.png")))
        manifest, items = self.manifest(os.path.join("farm", "thick"))
        self.assertIsNone(manifest["contactSheet"])
        self.assertIn("no oiiotool", manifest["errors"][0])
        self.assertTrue(all(i["finished"] for i in items.values()))

    def test_dry_run_and_bad_input_submit_nothing(self):
        before = CLUSTER.job_ids()
        out = os.path.join(self.folder, "farm", "thick.exr")
        files = tree(self.folder)
        run = self.farm("--dry-run", "--max-running", "2", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("3 tiles in 3 tasks; would submit", run.stdout)
        self.assertIn("--array=0-2%2", run.stdout)
        self.assertEqual(tree(self.folder), files)  # not even the output folder
        blocked = os.path.join(self.folder, "a-file")
        open(blocked, "w").close()
        locked = os.path.join(self.folder, "locked")
        os.makedirs(os.path.join(locked, "1011"))
        undo = read_only(os.path.join(locked, "1011"))
        self.addCleanup(undo)
        # PATHs with Python on them and no Slurm, or Slurm and no oiiotool.
        no_slurm = os.path.join(self.folder, "no-slurm")
        no_oiiotool = os.path.join(self.folder, "no-oiiotool")
        for folder, tools in ((no_slurm, ["python3"]),
                              (no_oiiotool, ["python3", "sbatch", "scontrol"])):
            os.makedirs(folder)
            for tool in tools:
                found = sys.executable if tool == "python3" else shutil.which(tool)
                os.symlink(found, os.path.join(folder, tool))
        cases = [
            ((["bake", "--mesh", self.mesh, "--exr", out]), None, 2, "needs --udim"),
            ((["render", "--mesh", self.mesh, "--frames", "0", "--exr", out]), None, 2,
             "--frames"),
            ((["--per-task", "0", "bake"] + self.bake_options(out)), None, 2, "--per-task"),
            ((["bake"] + self.bake_options(out) + ["--samples", "0"]), None, 2, "--samples"),
            ((["bake"] + self.bake_options(out) + ["--tiles", "1005"]), None, 1,
             "selects no tile"),
            ((["bake"] + self.bake_options(os.path.join(blocked, "thick.exr"))), None, 1,
             f"'{blocked}' is not a folder"),
            ((["bake"] + self.bake_options(os.path.join(locked, "<UDIM>", "t.exr"))), None, 1,
             f"nothing can be written into '{locked}/1011'"),
            ((["--dry-run", "bake"] + self.bake_options(os.path.join(locked, "<UDIM>", "t.exr"))),
             None, 1, f"nothing can be written into '{locked}/1011'"),
            ((["bake"] + self.bake_options(out)), dict(CLUSTER.env, PATH=no_slurm), 1,
             "no sbatch on PATH"),
            ((["bake"] + self.bake_options(out)), dict(CLUSTER.env, PATH=no_oiiotool), 1,
             "no oiiotool on PATH"),
        ]
        for arguments, env, code, message in cases:
            run = self.farm(*arguments, env=env)
            self.assertEqual(run.returncode, code, (arguments, run.stderr))
            self.assertIn(message, run.stderr, arguments)
        self.assertEqual(CLUSTER.job_ids(), before)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "farm")))
        self.assertEqual(os.listdir(locked), ["1011"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
