"""The app's includes point one way: app, features, ui, services, models, platform, top down.

The layer libraries keep calls from running back up at link time; this check also catches an
include of a header that is used only inline, and folders of features or of services that include
each other.
"""
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "lumenvale_Dorizozo")
LAYERS = ["platform", "models", "services", "ui", "features", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def app_includes():
    """Yields (including file, included file), both relative to the app's folder."""
    for folder, _, names in os.walk(ROOT):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, ROOT)
            with open(path, encoding="utf-8") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if match and match.group(1).split("/")[0] in LAYERS:
                        yield relative, match.group(1)


def layer_of(path):
    return path.split("/")[0]


def folder_of(path):
    """The feature or service folder of a path ("features/csv", "services/research"), if any."""
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] in ("features", "services") and len(parts) > 2 else None


class LayerTest(unittest.TestCase):
    def test_no_include_points_up(self):
        upward = [f"{source} -> {target}" for source, target in app_includes()
                  if LAYERS.index(layer_of(target)) > LAYERS.index(layer_of(source))]
        self.assertEqual(upward, [], "includes that point to a higher layer")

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
