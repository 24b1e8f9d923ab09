"""Prints the build folder of a configure preset of CMakePresets.json, as
CMake makes it from the preset's binaryDir (or the one it inherits), so
that scripts find a build where the presets put it.

    python3 cmake/preset_dir.py PRESET
"""
import json
import os
import re
import sys

source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(source_dir, "CMakePresets.json")) as presets_file:
    presets = {preset["name"]: preset for preset in json.load(presets_file)["configurePresets"]}


def binary_dir(name):
    preset = presets[name]
    if "binaryDir" in preset:
        return preset["binaryDir"]
    inherited = preset.get("inherits", [])
    for parent in [inherited] if isinstance(inherited, str) else inherited:
        found = binary_dir(parent)
        if found:
            return found
    return None


name = sys.argv[1]
macros = {"sourceDir": source_dir, "presetName": name}
print(re.sub(r"\$(env)?\{([^}]*)\}",
             lambda macro: os.environ.get(macro[2], "") if macro[1] else macros[macro[2]],
             binary_dir(name)))
