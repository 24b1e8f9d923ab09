"""Prints the build folder of a configure preset of CMakePresets.json, as
CMake makes it from the preset's binaryDir (or the one it inherits), or
the folder that the cache variable VARIABLE names in it, so that scripts
find a build, or what it makes, where the presets put it.

    python3 cmake/preset_dir.py PRESET [VARIABLE]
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


name, variable = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
if variable:
    # A cache variable's value is a string or {"type": ..., "value": ...}.
    folder = setting(name, lambda preset: preset.get("cacheVariables", {}).get(variable))
    folder = folder["value"] if isinstance(folder, dict) else folder
else:
    folder = setting(name, lambda preset: preset.get("binaryDir"))
if not folder:
    sys.exit(f"preset_dir.py: the preset {name} sets no {variable or 'binaryDir'}")
macros = {"sourceDir": source_dir, "presetName": name}
print(re.sub(r"\$(env)?\{([^}]*)\}",
             lambda macro: os.environ.get(macro[2], "") if macro[1] else macros[macro[2]],
             folder))
