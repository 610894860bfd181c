"""The contact sheet: HTML pages of the thumbnails with their facts, from the index's rows."""

import html
import os
import urllib.parse
import uuid

_STYLE = """body{font:14px system-ui,sans-serif;margin:1.5em;background:#f4f2ee;color:#222}
nav{margin:1em 0}nav a,nav b{margin-right:.5em}
.designs{display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));gap:12px}
figure{margin:0;padding:10px;background:#fff;border-radius:6px;box-shadow:0 1px 3px #0002}
figure img{display:block;width:100%;height:200px;object-fit:contain;background:repeating-conic-gradient(#eee 0 25%,#fff 0 50%) 0 0/16px 16px}
figcaption{margin-top:6px;overflow-wrap:anywhere}.facts{color:#555}.error{color:#a00}
.swatch{display:inline-block;width:12px;height:12px;margin-right:2px;border:1px solid #0003;vertical-align:middle}"""


def page_name(number):
    """The file of page number (1 and up): index.html, then page-2.html, ..."""
    return "index.html" if number == 1 else f"page-{number}.html"


def _swatches(row):
    """The threads in sewing order, each once."""
    seen = []
    threads = row.get("threads", [])
    for block in row.get("blocks", []):
        if block["stitches"] > 0 and block["thread"] < len(threads) and block["thread"] not in seen:
            seen.append(block["thread"])
    return "".join(f'<span class="swatch" style="background:{html.escape(threads[i]["colour"])}" '
                   f'title="{html.escape(" ".join(filter(None, [threads[i]["name"], threads[i]["code"]])))}">'
                   f"</span>" for i in seen)


def _card(row):
    path = html.escape(row["path"])
    if "error" in row:
        return f'<figure><figcaption><b>{path}</b><div class="error">{html.escape(row["error"])}</div></figcaption></figure>'
    size = (f'{row["width_mm"]:g} x {row["height_mm"]:g} mm' if row.get("width_mm") is not None
            else f'{row["width"]} x {row["height"]} units')
    changes = row["colour_changes"]
    facts = (f'{html.escape(row["format"])}, {size}, {row["stitches"]:,} stitches, '
             f'{changes} colour change{"" if changes == 1 else "s"}')
    warnings = row.get("warnings", [])
    warned = (f'<div class="error" title="{html.escape(" ".join(warnings))}">{len(warnings)} '
              f'warning{"" if len(warnings) == 1 else "s"}</div>' if warnings else "")
    source = urllib.parse.quote(row["thumbnail"])
    return (f'<figure><img loading="lazy" src="{source}" alt="{path}"><figcaption><b>{path}</b>'
            f'<div class="facts">{facts}</div><div>{_swatches(row)}</div>{warned}</figcaption></figure>')


def _navigation(number, pages):
    if pages == 1:
        return ""
    links = []
    for other in range(1, pages + 1):
        links.append(f"<b>{other}</b>" if other == number else f'<a href="{page_name(other)}">{other}</a>')
    return "<nav>" + "".join(links) + "</nav>"


def write_contact_sheet(destination, rows, per_page=500):
    """Writes the pages of the rows into destination (each replaced whole, atomically); gives their names.

    rows are the index's, in its order; each page shows per_page designs,
    failed ones with their error. Pages left from a longer catalogue are removed.
    """
    if per_page < 1:
        raise ValueError(f"per_page is 1 or more, not {per_page}")
    pages = max(1, -(-len(rows) // per_page))
    failed = sum("error" in row for row in rows)
    names = []
    for number in range(1, pages + 1):
        chosen = rows[(number - 1) * per_page:number * per_page]
        navigation = _navigation(number, pages)
        text = (f'<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>Designs, page {number} of '
                f'{pages}</title><style>{_STYLE}</style></head><body>\n<h1>{len(rows):,} designs</h1>'
                f'<p>{failed:,} could not be drawn. Page {number} of {pages}.</p>{navigation}\n'
                f'<div class="designs">\n' + "\n".join(_card(row) for row in chosen) +
                f'\n</div>{navigation}</body></html>\n')
        name = page_name(number)
        path = os.path.join(destination, name)
        temporary = f"{path}.{uuid.uuid4().hex}.tmp"
        with open(temporary, "w", encoding="utf-8") as file:
            file.write(text)
        os.replace(temporary, path)
        names.append(name)
    number = pages + 1
    while os.path.exists(os.path.join(destination, page_name(number))):
        os.remove(os.path.join(destination, page_name(number)))
        number += 1
    return names
