#!/usr/bin/env python3
"""Writes data/location.dat, the location database shipped with Talvoren.

Usage: make_location_dat.py [OUTPUT.dat]
       make_location_dat.py --extract-cities LOCATIONS.xml [OUTPUT.tsv]

The database holds one record for every DXCC entity of the country file
data/sources/cty.dat, keyed by its primary prefix, and one record for each call district
of the USA and Canada, keyed by the district's callsign prefix ("W1", "VE3") with a
representative city of that district. The city coordinates come from
data/sources/district-cities.tsv, which the second form of the command extracts from the
GNOME weather location database (Locations.xml of Debian's libgweather-4-common).

Each record is the program's 58-byte layout: callsign[7], city[19], state[3], country[13],
NUL-terminated and NUL-padded, then latitude and longitude as little-endian doubles in
degrees, North and West positive. Records are written in the program's callsign order
(letters a-z folded to upper case, unsigned bytes, a prefix before the longer callsign),
the order the editor keeps them in. The same sources always give the same bytes.
"""
import pathlib
import struct
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
CTY_DAT = ROOT / "data" / "sources" / "cty.dat"
CITIES_TSV = ROOT / "data" / "sources" / "district-cities.tsv"
MAX_RECORDS = 500  # the editor takes 700; the rest is the user's

# cty.dat names longer than the 12 characters of the country field. The form treats
# "USA" and "Canada" specially, so those two are spelled exactly so.
SHORT_NAMES = {
    "Sov Mil Order of Malta": "SMOM",
    "Spratly Islands": "Spratly Is.",
    "Agalega & St. Brandon": "Agalega & SB",
    "Rodriguez Island": "Rodriguez I.",
    "Equatorial Guinea": "Eq. Guinea",
    "Annobon Island": "Annobon I.",
    "Rotuma Island": "Rotuma I.",
    "Kingdom of Eswatini": "Eswatini",
    "Peter 1 Island": "Peter 1 I.",
    "United Nations HQ": "UN HQ",
    "Timor - Leste": "Timor-Leste",
    "West Malaysia": "W. Malaysia",
    "East Malaysia": "E. Malaysia",
    "Dem. Rep. of the Congo": "DR Congo",
    "Trinidad & Tobago": "Trinidad & T",
    "United Arab Emirates": "UAE",
    "Scarborough Reef": "Scarborough",
    "Pratas Island": "Pratas I.",
    "San Felix & San Ambrosio": "San Felix",
    "Easter Island": "Easter I.",
    "Juan Fernandez Islands": "J. Fernandez",
    "Madeira Islands": "Madeira Is.",
    "St. Paul Island": "St. Paul I.",
    "Fed. Rep. of Germany": "Germany",
    "North Cook Islands": "N. Cook Is.",
    "South Cook Islands": "S. Cook Is.",
    "Bosnia-Herzegovina": "Bosnia-Herz.",
    "Balearic Islands": "Balearic Is.",
    "Canary Islands": "Canary Is.",
    "Ceuta & Melilla": "Ceuta & Mel.",
    "St. Barthelemy": "St. Barth",
    "New Caledonia": "N. Caledonia",
    "Chesterfield Islands": "Chesterfield",
    "French Polynesia": "Fr.Polynesia",
    "Austral Islands": "Austral Is.",
    "Clipperton Island": "Clipperton",
    "Marquesas Islands": "Marquesas",
    "St. Pierre & Miquelon": "St. Pierre",
    "Reunion Island": "Reunion I.",
    "Glorioso Islands": "Glorioso Is.",
    "Juan de Nova, Europa": "Juan de Nova",
    "Tromelin Island": "Tromelin I.",
    "Crozet Island": "Crozet I.",
    "Kerguelen Islands": "Kerguelen",
    "Amsterdam & St. Paul Is.": "Amsterdam I.",
    "Wallis & Futuna Islands": "Wallis & F.",
    "French Guiana": "Fr. Guiana",
    "Northern Ireland": "N. Ireland",
    "Solomon Islands": "Solomon Is.",
    "Temotu Province": "Temotu",
    "Liechtenstein": "Liechtenst.",
    "Galapagos Islands": "Galapagos",
    "Dominican Republic": "Dominican R.",
    "San Andres & Providencia": "San Andres",
    "Malpelo Island": "Malpelo I.",
    "Republic of Korea": "South Korea",
    "Guinea-Bissau": "Guinea-Biss.",
    "Minami Torishima": "Minami Tori.",
    "United States of America": "USA",
    "Guantanamo Bay": "Guantanamo",
    "Mariana Islands": "Mariana Is.",
    "Baker & Howland Islands": "Baker & How.",
    "Johnston Island": "Johnston I.",
    "Midway Island": "Midway I.",
    "Palmyra & Jarvis Islands": "Palmyra & J.",
    "American Samoa": "Am. Samoa",
    "Swains Island": "Swains I.",
    "Navassa Island": "Navassa I.",
    "US Virgin Islands": "US Virgin Is",
    "Desecheo Island": "Desecheo I.",
    "Aland Islands": "Aland Is.",
    "Czech Republic": "Czech Rep.",
    "Slovak Republic": "Slovak Rep.",
    "Faroe Islands": "Faroe Is.",
    "Papua New Guinea": "Papua N.G.",
    "Saba & St. Eustatius": "Saba & St.E.",
    "Fernando de Noronha": "F.de Noronha",
    "St. Peter & St. Paul": "StPeter&Paul",
    "Trindade & Martim Vaz": "Trindade I.",
    "Franz Josef Land": "Franz Josef",
    "Western Sahara": "W. Sahara",
    "Sao Tome & Principe": "Sao Tome & P",
    "Western Kiribati": "W. Kiribati",
    "Central Kiribati": "C. Kiribati",
    "Eastern Kiribati": "E. Kiribati",
    "Banaba Island": "Banaba I.",
    "Asiatic Turkey": "Turkey",
    "Central African Republic": "C. African R",
    "Republic of the Congo": "Congo",
    "Cote d'Ivoire": "Ivory Coast",
    "European Russia": "Eur. Russia",
    "Asiatic Russia": "Asia. Russia",
    "Antigua & Barbuda": "Antigua & B.",
    "St. Kitts & Nevis": "St. Kitts&N.",
    "Marshall Islands": "Marshall Is.",
    "Brunei Darussalam": "Brunei",
    "Macquarie Island": "Macquarie I.",
    "Cocos (Keeling) Islands": "Cocos-Keel.",
    "Lord Howe Island": "Lord Howe I.",
    "Norfolk Island": "Norfolk I.",
    "Willis Island": "Willis I.",
    "Christmas Island": "Christmas I.",
    "British Virgin Islands": "Br Virgin Is",
    "Turks & Caicos Islands": "Turks&Caicos",
    "Pitcairn Island": "Pitcairn I.",
    "Falkland Islands": "Falkland Is.",
    "South Georgia Island": "S. Georgia",
    "South Shetland Islands": "S. Shetland",
    "South Orkney Islands": "S. Orkney",
    "South Sandwich Islands": "S. Sandwich",
    "Chagos Islands": "Chagos Is.",
    "Andaman & Nicobar Is.": "Andaman&Nic.",
    "Lakshadweep Islands": "Lakshadweep",
    "Revillagigedo": "Revilla Gig.",
    "North Macedonia": "N. Macedonia",
    "Republic of Kosovo": "Kosovo",
    "Republic of South Sudan": "South Sudan",
    "UK Base Areas on Cyprus": "UK Bases Cyp",
    "Ascension Island": "Ascension I.",
    "Tristan da Cunha & Gough": "Tristan & G.",
    "Cayman Islands": "Cayman Is.",
    "Tokelau Islands": "Tokelau Is.",
    "Chatham Islands": "Chatham Is.",
    "Kermadec Islands": "Kermadec Is.",
    "N.Z. Subantarctic Is.": "NZ Subantarc",
    "Pr. Edward & Marion Is.": "Marion I.",
}

# Sovereign states that are a single city: the entity's own coordinates are the city's.
CITY_STATES = {"Monaco": "Monaco", "Singapore": "Singapore", "Vatican City": "Vatican City"}

# Call districts: callsign, country of the record, and the representative city as
# Locations.xml names it (country, state or province, city), with the postal code.
DISTRICTS = [
    ("W1", "USA", "United States", "Massachusetts", "Boston", "MA"),
    ("W2", "USA", "United States", "New York", "New York", "NY"),
    ("W3", "USA", "United States", "Pennsylvania", "Philadelphia", "PA"),
    ("W4", "USA", "United States", "Georgia", "Atlanta", "GA"),
    ("W5", "USA", "United States", "Texas", "Dallas", "TX"),
    ("W6", "USA", "United States", "California", "Los Angeles", "CA"),
    ("W7", "USA", "United States", "Washington", "Seattle", "WA"),
    ("W8", "USA", "United States", "Michigan", "Detroit", "MI"),
    ("W9", "USA", "United States", "Illinois", "Chicago", "IL"),
    ("W0", "USA", "United States", "Colorado", "Denver", "CO"),
    ("VE1", "Canada", "Canada", "Nova Scotia", "Halifax", "NS"),
    ("VE2", "Canada", "Canada", "Quebec", "Montreal", "QC"),
    ("VE3", "Canada", "Canada", "Ontario", "Toronto", "ON"),
    ("VE4", "Canada", "Canada", "Manitoba", "Winnipeg", "MB"),
    ("VE5", "Canada", "Canada", "Saskatchewan", "Regina", "SK"),
    ("VE6", "Canada", "Canada", "Alberta", "Edmonton", "AB"),
    ("VE7", "Canada", "Canada", "British Columbia", "Vancouver", "BC"),
    ("VE8", "Canada", "Canada", "Northwest Territories", "Yellowknife", "NT"),
    ("VE9", "Canada", "Canada", "New Brunswick", "Fredericton", "NB"),
    ("VO1", "Canada", "Canada", "Newfoundland and Labrador", "Saint John's", "NL"),
    ("VO2", "Canada", "Canada", "Newfoundland and Labrador", "Goose Bay", "NL"),
    ("VY0", "Canada", "Canada", "Nunavut", "Iqaluit", "NU"),
    ("VY1", "Canada", "Canada", "Yukon Territory", "Whitehorse", "YT"),
    ("VY2", "Canada", "Canada", "Prince Edward Island", "Charlottetown", "PE"),
]

CITIES_HEADER = """\
# City coordinates for the call-district records of location.dat, taken unchanged from
# Locations.xml of Debian's libgweather-4-common (GPL-2+; see README.md beside this file).
# Made by: tools/make_location_dat.py --extract-cities /usr/share/libgweather-4/Locations.xml
# country<TAB>state or province<TAB>city<TAB>coordinates as given there (latitude North
# positive, longitude East positive, degrees)
"""


def fail(message):
    sys.exit(f"make_location_dat: {message}")


def field(text, size):
    try:
        data = text.encode("ascii")
    except UnicodeEncodeError:
        fail(f"{text!r} is not plain ASCII")
    if len(data) >= size:
        fail(f"{text!r} does not fit a field of {size} bytes")
    return data + b"\0" * (size - len(data))


def degrees(text, limit, what):
    try:
        value = float(text) + 0.0  # + 0.0 turns a -0.0 into 0.0
    except ValueError:
        fail(f"{what}: {text!r} is not a number")
    if not -limit <= value <= limit:
        fail(f"{what}: {value} is outside -{limit}..{limit}")
    return value


def record(call, city, state, country, lat, lon):
    return (field(call, 7) + field(city, 19) + field(state, 3) + field(country, 13)
            + struct.pack("<dd", lat, lon))


def call_key(call):
    # bytes.upper() folds only a-z, as the program's sort does
    return call.encode("ascii").upper()


def read_entities(path):
    """Returns the DXCC entities of a cty.dat as records, and the names of the entries
    that are not DXCC entities (primary prefix marked with '*')."""
    records, left_out, used_short = [], [], set()
    text = path.read_text(encoding="ascii")
    for entry in text.split(";"):
        if not entry.strip():
            continue
        header = entry.strip().split("\n", 1)[0]
        fields = [f.strip() for f in header.split(":")]
        if len(fields) < 9:
            fail(f"{path.name}: malformed entry {header!r}")
        name, lat, lon, prefix = fields[0], fields[4], fields[5], fields[7]
        if prefix.startswith("*"):
            left_out.append(f"{name} ({prefix[1:]})")
            continue
        call = prefix.upper()
        country = SHORT_NAMES.get(name, name)
        if name in SHORT_NAMES:
            used_short.add(name)
        elif len(name) > 12:
            fail(f"{path.name}: no short name for {name!r}")
        lat = degrees(lat, 90, name)
        lon = degrees(lon, 180, name)  # cty.dat already has West positive
        records.append((call, CITY_STATES.get(name, ""), "", country, lat, lon))
    unused = sorted(set(SHORT_NAMES) - used_short)
    if unused:
        fail(f"short names for entities not in {path.name}: {unused}")
    missing = sorted(set(CITY_STATES) - {r[3] for r in records})
    if missing:
        fail(f"city-states not in {path.name}: {missing}")
    return records, left_out


def read_cities(path):
    cities = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 4 or len(parts[3].split()) != 2:
            fail(f"{path.name}:{number}: expected country, state, city, coordinates")
        lat, lon = parts[3].split()
        cities[tuple(parts[:3])] = (degrees(lat, 90, parts[2]), degrees(lon, 180, parts[2]))
    return cities


def district_records(cities):
    records = []
    for call, country, src_country, src_state, city, code in DISTRICTS:
        place = cities.get((src_country, src_state, city))
        if place is None:
            fail(f"{CITIES_TSV.name} has no {city}, {src_state}, {src_country} for {call}")
        lat, lon_east = place
        records.append((call, city, code, country, lat, -lon_east + 0.0))
    return records


def write_database(out):
    entities, left_out = read_entities(CTY_DAT)
    districts = district_records(read_cities(CITIES_TSV))
    places = entities + districts
    keys = [call_key(p[0]) for p in places]
    if len(set(keys)) != len(keys):
        fail("two records share a callsign")
    if len(places) > MAX_RECORDS:
        fail(f"{len(places)} records, more than {MAX_RECORDS}")
    places.sort(key=lambda p: call_key(p[0]))
    out.write_bytes(b"".join(record(*p) for p in places))
    print(f"wrote {out}: {len(places)} records ({len(entities)} DXCC entities, "
          f"{len(districts)} call districts)")
    print(f"left out {len(left_out)} entries that are not DXCC entities: "
          + ", ".join(left_out))


def source_name(element):
    name = element.find("_name")
    if name is None:
        name = element.find("name")
    return None if name is None else name.text


def extract_cities(xml_path, out):
    wanted = {(d[2], d[3], d[4]) for d in DISTRICTS}
    found = {}
    for country in ET.parse(xml_path).getroot().iter("country"):
        for state in country.findall("state"):
            for city in state.findall("city"):
                key = (source_name(country), source_name(state), source_name(city))
                coordinates = city.findtext("coordinates")
                if key in wanted and coordinates:
                    found.setdefault(key, " ".join(coordinates.split()))
    missing = sorted(wanted - set(found))
    if missing:
        fail(f"not in {xml_path}: {missing}")
    lines = ["\t".join(key + (found[key],)) for key in sorted(found)]
    out.write_text(CITIES_HEADER + "\n".join(lines) + "\n", encoding="utf-8")
    print(f"wrote {out}: {len(lines)} cities")


def main(args):
    if args and args[0] == "--extract-cities":
        if len(args) not in (2, 3):
            fail("usage: make_location_dat.py --extract-cities LOCATIONS.xml [OUTPUT.tsv]")
        extract_cities(pathlib.Path(args[1]),
                       pathlib.Path(args[2]) if len(args) == 3 else CITIES_TSV)
    elif len(args) <= 1:
        write_database(pathlib.Path(args[0]) if args else ROOT / "data" / "location.dat")
    else:
        fail("usage: make_location_dat.py [OUTPUT.dat]")


if __name__ == "__main__":
    main(sys.argv[1:])
