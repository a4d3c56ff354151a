"""The edition table, asked from famenu-editions (tools/edition-table), which prints it from the
data the programs are built with; FAMENU_EDITIONS names that program."""
import os
import subprocess


def edition_of(program):
    """The edition name of a deliverable, given as its executable or its folder."""
    deliverable = os.path.basename(program)
    if deliverable.lower().endswith(".exe"):
        deliverable = deliverable[:-len(".exe")]
    editions = os.environ.get("FAMENU_EDITIONS")
    if not editions:
        raise RuntimeError("FAMENU_EDITIONS does not name the famenu-editions program")
    rows = subprocess.run([editions], check=True, capture_output=True, text=True).stdout.splitlines()
    for row in rows:
        name, edition, _ = row.split("\t")
        if name == deliverable:
            return edition
    raise LookupError(f"{deliverable} is no deliverable of the edition table")
