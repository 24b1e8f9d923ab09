"""Prints the build folder of a configure preset of CMakePresets.json, as
CMake makes it from the preset's binaryDir (or the one it inherits), or
the folder that the cache variable VARIABLE names in it, so that scripts
find a build, or what it makes, where the presets put it. With --all, the
folder that holds every preset's build.

    python3 tools/preset_dir.py PRESET [VARIABLE]
    python3 tools/preset_dir.py --all
"""
import json
import os
import re
import sys

source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(source_dir, "CMakePresets.json")) as presets_file:
    presets = {preset["name"]: preset for preset in json.load(presets_file)["configurePresets"]}


def setting(name, key):
    """The value of key in the preset name, or in the first that it
    inherits from, in order, which has one."""
    preset = presets[name]
    value = key(preset)
    if value:
        return value
    inherited = preset.get("inherits", [])
    for parent in [inherited] if isinstance(inherited, str) else inherited:
        found = setting(parent, key)
        if found:
            return found
    return None


def expand(name, folder):
    """folder, a preset's setting, with its macros expanded."""
    macros = {"sourceDir": source_dir, "presetName": name}
    return re.sub(r"\$(env)?\{([^}]*)\}",
                  lambda macro: os.environ.get(macro[2], "") if macro[1] else macros[macro[2]],
                  folder)


def folder_of(name, variable=None):
    """The build folder of the preset name, or the folder that its cache
    variable names."""
    if variable:
        # A cache variable's value is a string or {"type": ..., "value": ...}.
        folder = setting(name, lambda preset: preset.get("cacheVariables", {}).get(variable))
        folder = folder["value"] if isinstance(folder, dict) else folder
    else:
        folder = setting(name, lambda preset: preset.get("binaryDir"))
    if not folder:
        sys.exit(f"preset_dir.py: the preset {name} sets no {variable or 'binaryDir'}")
    return expand(name, folder)


if sys.argv[1] == "--all":
    print(os.path.commonpath([os.path.normpath(folder_of(name))
                              for name, preset in presets.items() if not preset.get("hidden")]))
else:
    print(folder_of(*sys.argv[1:3]))
