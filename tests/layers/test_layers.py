"""The app's includes point one way: app, features, ui, services, models, platform, top down.

Each layer library sees only its own and lower layers' headers, so an include of a higher layer
fails to compile (tests/layers/CMakeLists.txt proves it). What the compiler cannot see is checked
here: an include spelt relative to its own file may climb out of its layer, and folders of features
or of services may include each other.
"""
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "lumenvale_Dorizozo")
LAYERS = ["platform", "models", "services", "ui", "features", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]')


def includes():
    """Yields (including file relative to the app's folder, included name as spelt)."""
    for folder, _, names in os.walk(ROOT):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, ROOT)
            with open(path, encoding="utf-8") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if match:
                        yield relative, match.group(1)


def app_includes():
    """Yields (including file, included file), both relative to the app's folder."""
    for source, target in includes():
        if target.split("/")[0] in LAYERS:
            yield source, target


def folder_of(path):
    """The feature or service folder of a path ("features/csv", "services/research"), if any."""
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] in ("features", "services") and len(parts) > 2 else None


class LayerTest(unittest.TestCase):
    def test_no_include_climbs_out_of_its_folder(self):
        climbing = [f"{source} -> {target}" for source, target in includes() if ".." in target.split("/")]
        self.assertEqual(climbing, [], "includes spelt relative to their file that climb out of its folder;"
                                       " name the header from its layer instead")

    def test_feature_and_service_folders_form_no_circle(self):
        edges = {}
        for source, target in app_includes():
            a, b = folder_of(source), folder_of(target)
            if a and b and a != b:
                edges.setdefault(a, set()).add(b)

        def reaches(start, goal, seen):
            for step in edges.get(start, ()):
                if step == goal or (step not in seen and reaches(step, goal, seen | {step})):
                    return True
            return False

        circles = sorted(f"{a} <-> {b}" for a in edges for b in edges[a] if reaches(b, a, {b}))
        self.assertEqual(circles, [], "feature or service folders that include each other")


if __name__ == "__main__":
    unittest.main()
