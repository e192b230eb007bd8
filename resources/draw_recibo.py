#!/usr/bin/python3
"""Draws the receipt form, resources/recibo.jpg, on which every receipt is printed.

Run by hand with Debian's Python (it needs python3-pil, fonts-dejavu-core and
fonts-liberation):

    /usr/bin/python3 resources/draw_recibo.py

The form is 19.61 x 11.22 cm, the size at which the receipts draw it, and is
drawn at 384 pixels per inch (2964 x 1696 pixels, four times the 741 x 424 of a
96 dpi screen), so that its lines and letters print sharp. Every region is given
here in centimetres from the picture's top-left corner, the same measure the
receipt texts are placed in, so that each value lands in its box; every other
size is given in pixels of the 96 dpi form and multiplied by SCALE.
"""

import io
import os
import struct

from PIL import Image, ImageDraw, ImageFont

# Pixels of the picture to one pixel of the form at 96 dpi.
SCALE = 4
WIDTH, HEIGHT = 741 * SCALE, 424 * SCALE
PX_PER_CM = 96 * SCALE / 2.54

INK = (40, 40, 40)
BAND = (22, 62, 112)
CAPTION_FILL = (214, 226, 240)
NOTE_FILL = (240, 240, 240)
WHITE = (255, 255, 255)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SMALL_FONT_DIR = "/usr/share/fonts/truetype/liberation"


def d(pixels):
    """A size in pixels of the 96 dpi form, in pixels of the picture."""
    return pixels * SCALE


def font(size, bold=False):
    """The form's lettering: DejaVu Sans for the title band, Liberation Sans for
    the captions (the size in pixels of the 96 dpi form)."""
    if size >= 12:
        name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
        return ImageFont.truetype(os.path.join(FONT_DIR, name), d(size))
    name = "LiberationSans-Bold.ttf" if bold else "LiberationSans-Regular.ttf"
    return ImageFont.truetype(os.path.join(SMALL_FONT_DIR, name), d(size))


def px(cm):
    return round(cm * PX_PER_CM)


def line(draw, x0, y0, x1, y1, width=1):
    """A straight line between two points given in centimetres, `width` pixels
    of the 96 dpi form thick and centred on them, so that the line two boxes
    share is drawn once, as thick as any other."""
    w = d(width)
    lo = w // 2
    draw.rectangle([px(x0) - lo, px(y0) - lo, px(x1) + w - lo - 1, px(y1) + w - lo - 1], fill=INK)


def box(draw, left, top, right, bottom, fill=None, width=1):
    """An outlined rectangle given in centimetres, its lines `width` pixels of
    the 96 dpi form thick."""
    if fill is not None:
        draw.rectangle([px(left), px(top), px(right), px(bottom)], fill=fill)
    line(draw, left, top, right, top, width)
    line(draw, left, bottom, right, bottom, width)
    line(draw, left, top, left, bottom, width)
    line(draw, right, top, right, bottom, width)


def caption(draw, text, left, top, size=9, bold=True, fill=INK):
    """A caption with its top-left corner at (left, top) in centimetres."""
    draw.text((px(left), px(top)), text, font=font(size, bold), fill=fill)


def caption_strip(draw, top, bottom, cells, size=8):
    """A shaded strip of captions, each centred in its cell, between its lines."""
    f = font(size, True)
    for text, left, right in cells:
        box(draw, left, top, right, bottom, fill=CAPTION_FILL)
        w = draw.textlength(text, font=f)
        x = round((px(left) + px(right) - w) / 2)
        # Centred on the letters' height: from the ascender to the baseline.
        ascent, _ = f.getmetrics()
        _, ink_top, _, ink_bottom = f.getbbox(text, anchor="ls")
        baseline = round((px(top) + px(bottom)) / 2 + (-ink_top - ink_bottom) / 2)
        draw.text((x, baseline), text, font=f, fill=INK, anchor="ls")


def bank_mark(draw):
    """The issuing bank's mark: a ring around three rising bars, and its name."""
    cx, cy, r = px(0.62), px(0.465), d(14)
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=WHITE, width=d(2))
    for i, h in enumerate((6, 10, 14)):
        x = cx - d(8) + d(i * 6)
        draw.rectangle([x, cy + d(7 - h), x + d(3), cy + d(7)], fill=WHITE)
    draw.text((px(1.2), px(0.14)), "ENTIDAD EMISORA", font=font(13, True), fill=WHITE)
    draw.text((px(1.2), px(0.58)), "banca y ahorro", font=font(8), fill=(200, 215, 235))


def draw_form():
    image = Image.new("RGB", (WIDTH, HEIGHT), WHITE)
    draw = ImageDraw.Draw(image)

    # Title band across the whole width
    draw.rectangle([0, 0, WIDTH - 1, px(0.93)], fill=BAND)
    bank_mark(draw)
    title = "ADEUDO POR DEVOLUCIÓN"
    f = font(15, True)
    draw.text((px(18.89) - draw.textlength(title, font=f), px(0.2)), title, font=f, fill=WHITE)

    # First row: captions above value boxes
    first_row = [
        ("FECHA", 0.63, 2.80),
        ("OFICINA", 2.80, 11.22),
        ("MONEDA", 11.22, 13.20),
        ("CODIGO DEV.", 13.20, 16.22),
        ("REFERENCIA", 16.22, 18.89),
    ]
    caption_strip(draw, 1.19, 1.48, first_row)
    for _, left, right in first_row:
        box(draw, left, 1.48, right, 1.93)

    # Second row: debtor and reason, caption at the top of each box
    box(draw, 0.63, 2.09, 11.22, 2.94)
    box(draw, 11.22, 2.09, 18.89, 2.94)
    caption(draw, "TITULAR RECIBO", 0.7, 2.12, size=8)
    caption(draw, "MOTIVO DEVOLUCIÓN", 11.29, 2.12, size=8)

    # Body: one open box for concept, internal reference and due date
    box(draw, 0.63, 2.94, 18.89, 7.36)

    # Presenter strip
    box(draw, 0.63, 7.36, 9.87, 7.94, fill=CAPTION_FILL)
    caption(draw, "Entidad Presentadora:", 0.8, 7.5, size=8)
    caption(draw, "Soporte:", 6.55, 7.5, size=8)

    # Amount box
    box(draw, 15.90, 7.36, 18.89, 8.26)
    caption(draw, "IMPORTE EN EUR", 15.97, 7.38, size=8)

    # Note to the customer
    box(draw, 0.63, 8.28, 7.04, 8.94, fill=NOTE_FILL)
    caption(draw, "Para cualquier aclaración sobre este adeudo,", 0.72, 8.33, size=8, bold=False)
    caption(draw, "consulte a la entidad emisora del recibo.", 0.72, 8.61, size=8, bold=False)

    # Account holders
    box(draw, 0.63, 9.39, 9.02, 10.37)
    caption(draw, "TITULARES CUENTA", 0.7, 9.42, size=8)

    # Customer account code with its four groups
    box(draw, 13.10, 9.39, 18.89, 10.37)
    # The title, then the four group captions on a shaded strip that ends
    # where the values' cells begin, at 9.79; the title's baseline stays above
    # the strip and the captions' letters clear its bottom line.
    f = font(8)
    ccc = "Código Cuenta Cliente (C.C.C)"
    draw.text((round((px(13.10) + px(18.89) - draw.textlength(ccc, font=f)) / 2), px(9.39) + d(7)), ccc,
              font=f, fill=INK, anchor="ls")
    f = font(8, True)
    groups = [("Entidad", 13.10, 14.63), ("Sucursal", 14.63, 16.06), ("DC", 16.06, 16.77), ("Núm Cuenta", 16.77, 18.89)]
    strip_top = px(9.39) + d(8)
    lo = d(1) // 2
    for text, left, right in groups:
        draw.rectangle([px(left), strip_top, px(right), px(9.79)], fill=CAPTION_FILL)
        draw.rectangle([px(left) - lo, strip_top, px(left) + d(1) - lo - 1, px(9.79)], fill=INK)
        # The baseline just above the cells' top line, which is centred on 9.79.
        draw.text((round((px(left) + px(right) - draw.textlength(text, font=f)) / 2), px(9.79) - lo - 1), text,
                  font=f, fill=INK, anchor="ls")
    for _, left, right in groups:
        box(draw, left, 9.79, right, 10.37)
    box(draw, 13.10, 9.39, 18.89, 10.37)

    # Footer line
    caption(draw, "ADEUDAMOS en su cuenta el apunte detallado", 0.63, 10.6, size=8)
    return image


def jfif_102_square(data):
    """Rewrites the JFIF header as version 1.02 stating square pixels only
    (density 100 x 100, no unit), so that nothing reads a print size from it."""
    app0 = data.index(b"\xff\xe0")
    assert data[app0 + 4:app0 + 9] == b"JFIF\x00"
    header = struct.pack(">BBBHH", 1, 2, 0, 100, 100)
    return data[:app0 + 9] + header + data[app0 + 9 + len(header):]


def main():
    out = io.BytesIO()
    draw_form().save(out, "JPEG", quality=92, progressive=False, optimize=False, subsampling=0)
    data = jfif_102_square(out.getvalue())
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "recibo.jpg")
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


if __name__ == "__main__":
    main()
