#!/usr/bin/env python3
"""The farm end to end on a real Slurm cluster of one node, brought up for these tests and torn
down by the process ids it started (munged, slurmctld, slurmd on 127.0.0.1, every file in a
temporary folder): a UDIM bake and a turntable give the same pixels as one process; the manifest
and the contact sheet say what was made; a task that fails is named with its exit code and log,
and --resume redoes only what is missing; --dry-run and bad input submit nothing.

    python3 tests/farm/farm_test.py BUILD_DIR
"""
import json
import os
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
        log = open(os.path.join(self.folder, name + ".out"), "w")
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


class Farm(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vantrel-farm-")
        self.mesh = os.path.join(self.folder, "boxes.obj")
        with open(self.mesh, "w") as out:
            out.write(boxes_obj([(0, 0), (1, 0), (0, 1)]))  # tiles 1001, 1002, 1011

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def farm(self, *arguments, env=None):
        return subprocess.run([FARM] + list(arguments), capture_output=True, text=True,
                              env=env or CLUSTER.env, timeout=300)

    def bake_options(self, exr):
        return ["--mesh", self.mesh, "--udim", "--resolution", "32", "--samples", "4",
                "--exr", exr]

    def test_a_udim_bake_is_the_bake_of_one_process_with_a_manifest_and_contact_sheet(self):
        out = os.path.join(self.folder, "farm", "thick.exr")
        run = self.farm("--wait", "--per-task", "2", "bake", *self.bake_options(out),
                        "--map", "backDistance=" + os.path.join(self.folder, "farm",
                                                                "thick.<UDIM>.png"))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        self.assertIn("(2 tasks)", run.stdout)
        single = os.path.join(self.folder, "single", "thick.exr")
        done = subprocess.run([RENDER, "--quiet", "bake"] + self.bake_options(single),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        for tile in (1001, 1002, 1011):
            self.assertTrue(identical(os.path.join(self.folder, "farm", f"thick.{tile}.exr"),
                                      os.path.join(self.folder, "single", f"thick.{tile}.exr")),
                            tile)
            self.assertTrue(os.path.isfile(os.path.join(self.folder, "farm", f"thick.{tile}.png")))
        with open(os.path.join(self.folder, "farm", "thick.manifest.json")) as f:
            manifest = json.load(f)
        items = {i["item"]: i for i in manifest["items"]}
        self.assertEqual(set(items), {"tile 1001", "tile 1002", "tile 1011"})
        for item in items.values():
            self.assertTrue(item["whole"])
            self.assertEqual(item["exitCode"], 0)
            self.assertGreater(item["texelsCovered"], 100)
            self.assertIn("baked 1 image", item["summary"])
            self.assertTrue(item["node"])
            self.assertEqual(len(item["files"]), 3)
        self.assertEqual(items["tile 1001"]["task"], items["tile 1002"]["task"])
        # Two tiles across (u 0 and 1), two up (v 0 and 1): a 2 x 2 sheet, one cell empty.
        info = subprocess.run(["oiiotool", "--info",
                               os.path.join(self.folder, "farm", "thick.contact.png")],
                              capture_output=True, text=True)
        self.assertIn("512 x  512", info.stdout)

    def test_a_turntable_is_the_frames_of_one_process(self):
        out = os.path.join(self.folder, "farm", "spin.exr")
        common = ["--mesh", self.mesh, "--width", "32", "--height", "20", "--samples", "4"]
        run = self.farm("--wait", "--cpus-per-task", "1", "render", *common, "--frames", "3",
                        "--exr", out)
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
        with open(os.path.join(self.folder, "farm", "spin.manifest.json")) as f:
            manifest = json.load(f)
        self.assertEqual([i["item"] for i in manifest["items"]], ["frame 1", "frame 2", "frame 3"])
        self.assertTrue(all(i["pixelsHit"] > 0 for i in manifest["items"]))

    def test_a_failed_task_is_named_and_resume_redoes_only_it(self):
        out = os.path.join(self.folder, "farm", "thick.exr")
        # A folder where tile 1002's image goes: that tile's renderer cannot write it.
        os.makedirs(os.path.join(self.folder, "farm", "thick.1002.exr"))
        run = self.farm("--wait", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 1, run.stderr + run.stdout)
        self.assertIn("tile 1002 is missing", run.stderr)
        self.assertIn("exited with 1", run.stderr)
        self.assertIn("task-1.log", run.stderr)
        self.assertNotIn("tile 1001", run.stderr)
        first = os.path.getmtime(os.path.join(self.folder, "farm", "thick.1001.exr"))
        os.rmdir(os.path.join(self.folder, "farm", "thick.1002.exr"))
        run = self.farm("--wait", "--resume", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 0, run.stderr + run.stdout)
        self.assertIn("(1 tasks)", run.stdout)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "farm", "thick.1002.exr")))
        self.assertEqual(os.path.getmtime(os.path.join(self.folder, "farm", "thick.1001.exr")),
                         first)

    def test_dry_run_and_bad_input_submit_nothing(self):
        before = CLUSTER.job_ids()
        out = os.path.join(self.folder, "farm", "thick.exr")
        run = self.farm("--dry-run", "--max-running", "2", "bake", *self.bake_options(out))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("3 tiles in 3 tasks; would submit", run.stdout)
        self.assertIn("--array=0-2%2", run.stdout)
        blocked = os.path.join(self.folder, "a-file")
        open(blocked, "w").close()
        # A PATH with Python on it and no Slurm.
        python_only = os.path.join(self.folder, "python-only")
        os.makedirs(python_only)
        os.symlink(shutil.which("python3"), os.path.join(python_only, "python3"))
        no_slurm = dict(CLUSTER.env, PATH=python_only)
        cases = [
            ((["bake", "--mesh", self.mesh, "--exr", out]), None, 2, "needs --udim"),
            ((["render", "--mesh", self.mesh, "--frames", "0", "--exr", out]), None, 2,
             "--frames"),
            ((["--per-task", "0", "bake"] + self.bake_options(out)), None, 2, "--per-task"),
            ((["bake"] + self.bake_options(out) + ["--samples", "0"]), None, 2, "--samples"),
            ((["bake"] + self.bake_options(out) + ["--tiles", "1005"]), None, 1,
             "selects no tile"),
            ((["bake"] + self.bake_options(os.path.join(blocked, "thick.exr"))), None, 1,
             "cannot write into the output folder"),
            ((["bake"] + self.bake_options(out)), no_slurm, 1, "no sbatch on PATH"),
        ]
        for arguments, env, code, message in cases:
            run = self.farm(*arguments, env=env)
            self.assertEqual(run.returncode, code, (arguments, run.stderr))
            self.assertIn(message, run.stderr, arguments)
        self.assertEqual(CLUSTER.job_ids(), before)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "farm", "thick.farm")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
