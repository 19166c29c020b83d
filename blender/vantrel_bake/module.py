"""The vantrel Python module, found where `cmake --install` (and the release archive) put it
beside this add-on: PREFIX/share/vantrel/blender/vantrel_bake is this folder, the module is
PREFIX/lib/python3/dist-packages/vantrel. A `vantrel` importable as it is (on Blender's sys.path)
is the fallback, for an add-on copied elsewhere."""
import importlib.util
import os
import sys

# From this folder to the folder that holds the installed `vantrel` package; blender/CMakeLists.txt
# checks it against the install layout.
MODULE_FOLDER_FROM_ADDON = "../../../../lib/python3/dist-packages"


def installed_folder():
    """The folder the installation beside this add-on keeps the module in (links resolved, so
    that an add-on linked into Blender's scripts folder still finds its installation)."""
    here = os.path.dirname(os.path.realpath(__file__))
    return os.path.normpath(os.path.join(here, MODULE_FOLDER_FROM_ADDON))


class ModuleMissing(ImportError):
    pass


_loaded = None


def vantrel():
    """The vantrel module, imported once: the installation's beside this add-on, else whatever
    `import vantrel` finds. Raises ModuleMissing saying where it looked."""
    global _loaded
    if _loaded is not None:
        return _loaded
    package = os.path.join(installed_folder(), "vantrel")
    if "vantrel" in sys.modules:
        _loaded = sys.modules["vantrel"]
    elif os.path.isfile(os.path.join(package, "__init__.py")):
        located = importlib.util.spec_from_file_location(
            "vantrel", os.path.join(package, "__init__.py"), submodule_search_locations=[package])
        loaded = importlib.util.module_from_spec(located)
        sys.modules["vantrel"] = loaded
        try:
            located.loader.exec_module(loaded)
        except BaseException as e:
            del sys.modules["vantrel"]
            raise ModuleMissing(f"the vantrel module in {package} cannot be loaded by this "
                                f"Blender's Python {sys.version.split()[0]}: {e}") from e
        _loaded = loaded
    else:
        try:
            import vantrel as found
        except ImportError as e:
            raise ModuleMissing(f"the vantrel module is neither in {package} (beside this "
                                f"add-on) nor on Blender's sys.path: {e}") from e
        _loaded = found
    return _loaded
