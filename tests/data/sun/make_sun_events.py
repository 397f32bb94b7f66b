#!/usr/bin/python3
"""Writes sun_events.txt: civil dawn, sunrise, sunset and civil dusk at places and dates,
from PyEphem (Debian python3-ephem; tools/ensure-packages.sh python3-ephem), so that the
tests of the program's sun need no PyEphem.

Each event belongs to the solar day whose transit follows the date's local mean noon
(12:00 UTC less the longitude's hours) within the hour: the rising before that transit, the
setting after it. Sunrise and sunset are of the upper limb at a horizon of -0:34 without
refraction (pressure 0), civil twilight of the centre at -6 degrees. Where the sun does not
cross, the row says polar_day or polar_night; a row whose verdict differs from the same
event's the day before or after is marked boundary.

Rows of the event "altitude" hold a moment in place of the date and the sun's altitude in
degrees: its centre's, topocentric at sea level, without refraction.

Run: /usr/bin/python3 tests/data/sun/make_sun_events.py > tests/data/sun/sun_events.txt
"""

import datetime
import math

import ephem

# name, latitude, longitude (degrees, North and East positive)
PLACES = [
    ("CN87", 47.5, -123.0),  # the locator square's centre, as talvoren-qrb takes CN87
    ("JA1", 35 + 41 / 60, 139 + 42 / 60),  # the JA1 record of data/location.dat, Tokyo
    ("Sydney", -33.87, 151.21),
    ("BuenosAires", -34.60, -58.38),
    ("Greenwich", 51.4769, 0.0),
    ("Equator", 0.0, 0.0),
    ("Quito", -0.18, -78.47),
    ("DateLineEast", -16.5, 180.0),
    ("DateLineWest", 52.0, -180.0),
    ("Fairbanks", 64.84, -147.72),
    ("Tromso", 69.65, 18.96),
    ("McMurdo", -77.85, 166.67),
    ("NorthPole", 90.0, 0.0),
    # around the subsolar point of 2027-03-20T18:00Z (about 0.4S 88.1W) and its antipode
    ("NearSubsolar", -0.4, -88.1),
    ("NearAntipode", 0.4, 91.9),
]

SEASONS = ["2027-03-20", "2027-06-21", "2027-09-23", "2027-12-21"]

# Days on either side of polar day and night, where the verdict turns.
EXTRA_DATES = {
    "Tromso": ["2027-01-15", "2027-01-16", "2027-05-19", "2027-05-20", "2027-05-21",
               "2027-07-24", "2027-07-25", "2027-11-26", "2027-11-27", "2027-11-28"],
    "McMurdo": ["2027-02-20", "2027-02-21", "2027-04-23", "2027-04-24", "2027-04-25",
                "2027-08-19", "2027-08-20", "2027-10-21", "2027-10-22"],
    "NorthPole": ["2027-03-17", "2027-03-18", "2027-09-25", "2027-09-26"],
}

EVENTS = [
    ("civil_dawn", "-6", True, True),
    ("sunrise", "-0:34", False, True),
    ("sunset", "-0:34", False, False),
    ("civil_dusk", "-6", True, False),
]


def observer(lat, lon, when):
    obs = ephem.Observer()
    obs.lat = str(lat)
    obs.lon = str(lon)
    obs.elevation = 0
    obs.pressure = 0
    obs.date = when
    return obs


def transit(lat, lon, day):
    mean_noon = day + datetime.timedelta(hours=12 - lon / 15)
    obs = observer(lat, lon, ephem.Date(mean_noon - datetime.timedelta(hours=1)))
    return obs.next_transit(ephem.Sun())


def event(lat, lon, day, horizon, use_center, morning):
    noon = transit(lat, lon, day)
    obs = observer(lat, lon, noon)
    obs.horizon = horizon
    try:
        if morning:
            t = obs.previous_rising(ephem.Sun(), use_center=use_center)
        else:
            t = obs.next_setting(ephem.Sun(), use_center=use_center)
    except ephem.AlwaysUpError:
        return "polar_day"
    except ephem.NeverUpError:
        return "polar_night"
    # A crossing beyond half a day from the transit belongs to another solar day.
    if abs(t - noon) > 0.5:
        obs.date = noon
        sun = ephem.Sun(obs)
        return "polar_day" if sun.alt > ephem.degrees(horizon) else "polar_night"
    return ephem.Date(t).datetime().replace(microsecond=0).isoformat() + "Z"


# moments at which the altitude is taken at every place
ALTITUDE_TIMES = ["2027-03-20T18:00:00", "2027-06-21T12:00:00", "2027-12-21T03:30:00"]


def altitude(lat, lon, when):
    obs = observer(lat, lon, ephem.Date(when))
    return math.degrees(ephem.Sun(obs).alt)


def verdict(result):
    return result if result.startswith("polar") else "time"


def main():
    print("# place latitude longitude date event result [boundary]")
    print("# made by make_sun_events.py from PyEphem", ephem.__version__)
    for name, lat, lon in PLACES:
        dates = sorted(SEASONS + EXTRA_DATES.get(name, []))
        for text in dates:
            day = datetime.datetime.strptime(text, "%Y-%m-%d")
            for ev, horizon, use_center, morning in EVENTS:
                result = event(lat, lon, day, horizon, use_center, morning)
                near = [verdict(event(lat, lon, day + datetime.timedelta(days=d), horizon,
                                      use_center, morning)) for d in (-1, 1)]
                mark = " boundary" if any(v != verdict(result) for v in near) else ""
                print(f"{name} {lat:.8f} {lon:.8f} {text} {ev} {result}{mark}")
        for text in ALTITUDE_TIMES:
            when = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S")
            print(f"{name} {lat:.8f} {lon:.8f} {text}Z altitude {altitude(lat, lon, when):.6f}")


if __name__ == "__main__":
    main()
