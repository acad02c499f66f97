#!/usr/bin/env python3
"""Writes demo.json, the description of the demo catalogue, next to this script.

The names are invented. Run it again after editing the lists; the output is
the same every time (fixed random seed)."""
import json
import os
import random

rng = random.Random(2003)

CATEGORIES = [
    # id, name, type, code base, CD prefix, size range in MB, years
    (1, "UTILITIES", 1, 1001, "UTL", (0.3, 18), (1997, 2003)),
    (2, "GAMES", 1, 2001, "GAM", (15, 650), (1996, 2003)),
    (3, "OFFICE", 1, 3001, "OFF", (3, 140), (1998, 2003)),
    (4, "GRAPHICS", 1, 4001, "GFX", (4, 420), (1997, 2003)),
    (5, "EDUCATION", 1, 5001, "EDU", (20, 600), (1996, 2003)),
    (6, "DRIVERS", 1, 6001, "DRV", (2, 310), (1999, 2003)),
    (7, "INTERNET", 1, 7001, "NET", (0.4, 25), (1998, 2003)),
    (8, "MUSIC ALBUMS", 2, 8001, "MUS", None, (1995, 2003)),
]

SOFTWARE = {
    1: [
        ("DISKSWEEP PRO 4.2", "Finds and removes temporary files, old logs and empty folders."),
        ("FILEHARBOR COMMANDER", "Two-pane file manager with built-in viewer and FTP client."),
        ("SQUIRREL ARCHIVER 3.0", "Packs and unpacks all common archive formats; self-extracting archives."),
        ("FRESHCOAT REGISTRY TOOL", "Checks the system registry for broken entries and keeps a backup of every change."),
        ("BACKBONE BACKUP 2002", "Scheduled backups to disk, tape or CD-R, with compression and verification."),
        ("QUICKPART PARTITION EDITOR", "Resize, move and copy partitions without losing data."),
        ("LOCKBOX PASSWORD VAULT", "Keeps passwords in one encrypted file, protected by a master key."),
        ("UNDELETE RESCUE KIT", "Recovers files deleted by mistake, also from formatted disks."),
        ("TASKLOOM SCHEDULER", "Starts programs and scripts at fixed times or at system events."),
        ("DUPEFINDER DELUXE", "Finds duplicate files by content, not only by name."),
        ("SYSWATCH MONITOR 5", "Shows processor, memory and disk load in a small always-on-top window."),
        ("BOOTSMITH STARTUP MANAGER", "Decide which programs start with the system; faster start-up."),
        ("DEFRAG WIZARD TURBO", "Fast defragmenter with boot-time defragmentation of system files."),
        ("CLIPSHELF 2.1", "Remembers the last 500 clipboard entries, text and pictures."),
        ("SNAPLATCH CAPTURE", "Captures the screen, a window or a region; saves to JPEG, PNG or BMP."),
        ("TINYSYNC FOLDER MIRROR", "Keeps two folders in step, also over the network."),
        ("ISO KILN IMAGE BUILDER", "Creates and mounts CD images; converts between image formats."),
        ("SPEEDCACHE OPTIMIZER", "Tunes disk cache and memory settings for your machine."),
        ("SHREDLINE SECURE ERASE", "Erases files beyond recovery with several overwrite methods."),
        ("RENAMERY BATCH RENAMER", "Renames hundreds of files at once by rules and counters."),
        ("HEXLOUPE EDITOR", "Hex editor for files and disks, with templates and checksums."),
        ("PRINTSPOOL DOCTOR", "Clears stuck print jobs and repairs the print queue."),
    ],
    2: [
        ("CASTLES OF ERBENMOOR", "Build, defend and expand a medieval kingdom. 40 missions."),
        ("STAR TRAWLER", "Space trading and fishing among the asteroid belts."),
        ("RALLY OF THE NORTH 2", "Rally racing on snow, gravel and ice; 24 stages, split screen."),
        ("DEEP KELP EXPLORER", "Underwater adventure with a small submarine and big secrets."),
        ("STEAM FLEET TACTICS", "Turn-based naval battles of the steam age."),
        ("MARBLE CASCADE DELUXE", "Puzzle game with 300 levels of rolling marbles."),
        ("THE LANTERN KEEPER", "Point-and-click adventure in a lighthouse on a stormy coast."),
        ("GALACTIC FREIGHT LINES", "Run a transport company across twelve star systems."),
        ("TIN KNIGHTS", "Classic side-scrolling platformer for the whole family."),
        ("SKYREEF RACERS", "Hover-boat racing above floating islands; network play for 8."),
        ("TRAIN YARD BOSS", "Shunting puzzles in a busy goods station."),
        ("FROSTBITE HOCKEY 2001", "Ice hockey with 60 invented league teams and full season mode."),
        ("MINEFIELD MASTER", "The well-loved logic game with new board shapes."),
        ("SOLITAIRE GARDEN 300", "300 patience card games with a garden that grows as you win."),
        ("WORDSMITH CROSSWORDS", "1200 crosswords and a generator for your own puzzles."),
        ("DUNGEONS OF KALDERA", "Role-playing game with a party of four and 60 hours of quests."),
        ("SKYGUARD SQUADRON", "Flight combat simulation with a dynamic campaign."),
        ("GOLF AT PINEHOLLOW", "Golf on three invented courses, with course editor."),
        ("CHESS ACADEMY 3D", "Chess program with lessons for beginners and 20 playing levels."),
        ("TURBO TRACTOR PULL", "Funny farm-vehicle racing for children and grown-ups."),
        ("MOONBASE WATCH", "Arcade shooter: protect the colony from falling rocks."),
        ("HARBOR PIRATES", "Trade, sail and fight along a fictional coast."),
        ("BRICK BREAKER GOLD", "Bat-and-ball classic with power-ups and level editor."),
        ("ZEPPELIN WARS", "Real-time strategy with airships over a steampunk world."),
    ],
    3: [
        ("QUILLPAD WORD PROCESSOR", "Word processor with spelling check in six languages; reads and writes RTF."),
        ("LEDGERLINE HOME ACCOUNTS", "Household accounts, standing orders and yearly reports."),
        ("TABULA SPREADSHEET 6", "Spreadsheet with charts, 300 functions and a macro language."),
        ("ADDRESS TIN CONTACTS", "Address book with birthday reminders and label printing."),
        ("DESKDIARY PLANNER 2003", "Diary, to-do lists and appointments with alarms."),
        ("INVOICEWRIGHT", "Invoices, quotes and reminders for small businesses."),
        ("SLIDEMAKER PRESENTER", "Presentations with transitions, notes and a handout printer."),
        ("LABELSMITH PRINT STUDIO", "Labels, business cards and CD covers on all common sheets."),
        ("FORMFILLER PRO", "Fill in scanned paper forms on screen and print them exactly."),
        ("MEMOBOX NOTES", "Sticky notes on the desktop, with reminders."),
        ("TAXHELPER 2002 EDITION", "Guides you through the yearly tax return, step by step."),
        ("PAYROLL PILOT", "Payroll for up to 50 employees."),
        ("STOCKROOM INVENTORY", "Stock keeping with bar codes and order lists."),
        ("MAILMERGE EXPRESS", "Personal letters and envelopes from any address list."),
        ("TIMECARD TRACKER", "Records working hours per project and client."),
        ("DOCSCAN ARCHIVE", "Scans, indexes and finds your paper documents."),
        ("RECIPE BINDER", "2500 recipes, shopping lists and a weekly menu planner. Includes cr\u00e8me br\u00fbl\u00e9e."),
        ("HOMEBUDGET PLANNER", "Plan the family budget month by month."),
        ("MEETING MINDER", "Agendas and minutes for clubs and small offices."),
        ("RESUME COMPOSER", "Write a good r\u00e9sum\u00e9 with 40 templates and examples."),
    ],
    4: [
        ("PAINTWELL STUDIO 7", "Painting and photo editing with layers, masks and 80 filters."),
        ("VECTORLEAF DRAW", "Vector drawing for logos, diagrams and technical drawings."),
        ("PHOTOLUME EDITOR", "Easy photo corrections: red eyes, colours, cropping and printing."),
        ("CLIPART TREASURY 20000", "20000 clip-art pictures in 120 themes, with a search program."),
        ("PIXELGRAIN RETOUCH", "Removes scratches and dust from scanned old photographs."),
        ("ICON ANVIL", "Icon and cursor editor with import from pictures."),
        ("SHAPESHIFT ANIMATOR", "Morphing and warping animations from two pictures."),
        ("PANORAMA STITCHER", "Joins overlapping photographs into one panorama."),
        ("FRACTAL GARDEN", "Explore and render fractal landscapes and flowers."),
        ("3D HOUSE DESIGNER", "Plan rooms and houses and walk through them in 3D."),
        ("LOGO LOOM", "Logo designer with 2000 symbols and text effects."),
        ("ALBUMWEAVER PHOTO BOOK", "Photo albums and calendars to print or to show on screen."),
        ("GIF ANIMATION WORKSHOP", "Small animations for web pages, frame by frame."),
        ("TEXTURE LIBRARY VOL. 2", "1500 seamless textures: wood, stone, metal, fabric."),
        ("FONT CHEST 500", "500 display and text fonts with a font viewer."),
        ("PHOTO DREAMS SAVER MAKER", "Turn your photos into screen savers with music."),
        ("CARTOON MAKER JUNIOR", "Children draw and animate their own cartoons."),
        ("COLOR PICKER PLUS", "Picks colours from the screen; palettes for web and print."),
        ("SLIDESHOW CREATOR", "Slide shows with music that play on any computer from CD."),
        ("TECHNICAL PLOTTER 2D", "2D drafting with dimensions, layers and symbol libraries."),
    ],
    5: [
        ("TYPING TUTOR RAINBOW", "Learn touch typing in 20 lessons; games and statistics."),
        ("ATLAS OF THE WORLD 2002", "World atlas with 400 maps, flags and country facts."),
        ("MATH ADVENTURES GRADE 3", "Arithmetic practice in an adventure story."),
        ("SPANISH IN 30 DAYS", "Spanish course with speech recording and 4000 words. \u00a1Vamos!"),
        ("GERMAN VOCABULARY TRAINER", "Vocabulary trainer with 6000 words and spoken examples."),
        ("STARGAZER PLANETARIUM", "The night sky from any place and date; 40000 stars."),
        ("HUMAN BODY EXPLORER", "Interactive anatomy with 3D models and quizzes."),
        ("CHEMISTRY LAB SIMULATOR", "Safe experiments in a virtual laboratory."),
        ("HISTORY TIMELINE", "5000 years of history on one scrolling timeline."),
        ("ENGLISH GRAMMAR COACH", "Grammar exercises for beginners and advanced learners."),
        ("DINOSAUR DISCOVERY", "Everything about dinosaurs, with animations and games."),
        ("MUSIC THEORY BASICS", "Notes, scales and chords explained with sound."),
        ("PIANO LESSONS AT HOME", "Learn the piano with on-screen keyboard or MIDI keyboard."),
        ("GEOGRAPHY QUIZ MASTER", "Quiz on capitals, rivers and mountains for 1 to 4 players."),
        ("SPELLING BEE CHAMP", "Spelling practice for primary school."),
        ("ENCYCLOPEDIA OF ANIMALS", "1800 animals with pictures, sounds and videos."),
        ("DRIVING THEORY TEST", "All theory questions with explanations and test mode."),
        ("ABC FOR LITTLE ONES", "Letters and first words for children from 4."),
        ("FRENCH FOR TRAVELLERS", "Phrases for the trip: au caf\u00e9, \u00e0 l'h\u00f4tel, \u00e0 la gare."),
        ("PHYSICS IN MOTION", "Mechanics, optics and electricity with live simulations."),
    ],
    6: [
        ("GRAPHICS CARD DRIVERS 2003", "Drivers for common graphics cards, with install guide."),
        ("SOUND CARD DRIVERS COLLECTION", "Drivers for sound cards and on-board audio chips."),
        ("PRINTER DRIVERS A-K", "Printer drivers, makers A to K."),
        ("PRINTER DRIVERS L-Z", "Printer drivers, makers L to Z."),
        ("MODEM DRIVERS ARCHIVE", "Drivers and init strings for analogue and ISDN modems."),
        ("NETWORK ADAPTER DRIVERS", "Drivers for network cards, wired and wireless."),
        ("SCANNER DRIVERS PACK", "Drivers for flatbed and film scanners."),
        ("USB DEVICE DRIVERS", "Drivers for USB hubs, card readers and adapters."),
        ("MAINBOARD CHIPSET DRIVERS", "Chipset, IDE and AGP drivers for common mainboards."),
        ("CD WRITER FIRMWARE", "Firmware updates for CD writers; read the notes first."),
        ("TV TUNER DRIVERS", "Drivers and viewer for TV and radio cards."),
        ("JOYSTICK AND GAMEPAD DRIVERS", "Drivers and calibration tools for game controllers."),
        ("DIGITAL CAMERA DRIVERS", "Drivers and download tools for digital cameras."),
        ("MONITOR PROFILES", "Monitor information files and colour profiles."),
        ("RAID CONTROLLER DRIVERS", "Drivers for IDE and SCSI RAID controllers."),
    ],
    7: [
        ("SURFBOARD BROWSER 5", "Fast web browser with tabs, pop-up blocker and download manager."),
        ("MAILSTREAM E-MAIL", "E-mail program with filters, several accounts and spam protection."),
        ("FTP SHUTTLE", "FTP client with resume, queue and folder synchronisation."),
        ("WEBLOOM PAGE EDITOR", "Edit web pages visually or as HTML, with site upload."),
        ("CHATTERBOX MESSENGER", "Chat with friends on the common chat networks in one program."),
        ("DOWNLOAD HARBOR", "Download manager that resumes broken downloads."),
        ("NEWSREADER OWL", "Reader for newsgroups with threads and binary decoding."),
        ("DIALUP METER", "Counts online time and costs of dial-up connections."),
        ("SPAM STRAINER", "Filters unwanted mail before it reaches your inbox."),
        ("FIREWALL SENTRY", "Personal firewall with simple rules and a traffic log."),
        ("SITE MAPPER", "Checks web sites for broken links and makes site maps."),
        ("WEB CAM VIEWER", "Shows and records pictures from web cameras."),
        ("HTML TEMPLATE PACK", "300 web page templates with graphics and buttons."),
        ("BOOKMARK KEEPER", "Sorts, checks and shares your bookmarks."),
        ("NET TIME SYNC", "Sets the clock from time servers on the Internet."),
        ("OFFLINE SITE GRABBER", "Copies web sites to your disk for reading offline."),
    ],
}

# Titles without a picture: the client shows NoPic.jpg for these.
NO_PICTURE = {"PRINTER DRIVERS L-Z", "MONITOR PROFILES", "NET TIME SYNC", "MEMOBOX NOTES"}

ALBUMS = [
    ("GOLDEN EVENINGS - JAZZ BALLADS", "The Marlowe Quartet. Smooth ballads recorded live.", [
        "Blue Harbour", "Late Train to Nowhere", "Velvet Rain", "A Quiet Corner", "Moonlit Avenue",
        "Smoke and Mirrors", "Slow Dance at Eight", "The Last Tram", "Autumn in the Square", "Goodnight, Marie"]),
    ("HARBOUR LIGHTS", "Ellen Carrow. Acoustic songs about the sea.", [
        "Harbour Lights", "Salt on the Window", "The Fisherman's Daughter", "Lanterns on the Quay",
        "Northern Tide", "Gulls at Dawn", "Rope and Anchor", "Homeward", "Still Water"]),
    ("SUMMER ON THE COAST", "Various artists. Sunny pop for the holidays.", [
        "Sunburn Radio", "Beach Party Tonight", "Lemonade Days", "Postcard from the Bay", "Driving with the Top Down",
        "Sandcastle Heart", "Hammock Song", "Coastline", "Ice Cream Van", "Sunset Pier Blues",
        "Wave Riders", "One More Summer"]),
    ("MIDNIGHT TRAIN BLUES", "Big Joe Calloway and the Rail Riders.", [
        "Midnight Train", "Cotton Field Rain", "Whiskey Morning", "Crossroads Again", "Muddy River Shuffle",
        "Lonesome Station", "Preacher's Daughter", "Boxcar Boogie", "Heavy Hearted"]),
    ("CLASSICAL MORNING", "The Eastbridge Chamber Orchestra. Light classical pieces.", [
        "Serenade in G", "Morning Light", "Air on a Quiet Theme", "Pastorale", "Minuet for Strings",
        "Sonatina No. 2", "Nocturne", "Rondo Allegretto", "Canon for Three Violins", "Adagio Cantabile",
        "Spring Dance", "Finale Presto", "Romance for Cello", "Little Fugue"]),
    ("DANCE FLOOR 2002", "Club mixes and party hits.", [
        "Step to the Beat", "Neon Nights", "Bassline Fever", "Higher Every Night", "Strobe Light",
        "Feel the Rhythm", "Saturday Rush", "Electric Skyline Remix", "Party Starter", "Until the Morning",
        "Groove Machine", "Afterglow", "Last Dance (Club Mix)", "Beat of the City", "Midnight Sun"]),
    ("FOLK TALES FROM THE HILLS", "The Brennan Family Band. Traditional and new folk songs.", [
        "The Miller's Tune", "Over the Green Hill", "Shepherd's Lament", "Harvest Reel", "The Old Stone Bridge",
        "Fiddler's Wedding", "Wild Mountain Rose", "Rain on the Heather"]),
    ("PIANO DREAMS", "Anna Velden, solo piano.", [
        "Reverie", "First Snow", "Letters Never Sent", "Clair de Rive", "The Garden at Dusk",
        "Waltz for Clara", "Raindrops on Glass", "Lullaby for Tom", "Memories of June", "Evening Prayer",
        "Solitude"]),
    ("LATIN FIESTA", "Orquesta Sol Dorado.", [
        "Noche de Luna Llena", "Salsa Caliente", "Bailando en la Playa", "Coraz\u00f3n de Fuego", "Mambo del Mercado",
        "La Ni\u00f1a del Puerto", "Cumbia Alegre", "Samba do Sol", "Tango para Dos", "Fiesta Final"]),
    ("CHILDREN'S SING-ALONG", "The Happy Tunes Choir. 13 songs to sing along.", [
        "Good Morning, Sunshine", "The Wheels Go Round", "Five Little Ducks", "Counting Song", "Rainbow Colours",
        "Teddy's Garden Picnic", "Clap Your Hands", "Animal Parade", "Bath Time Bubbles", "The Alphabet Train",
        "Rain, Rain, Go Away", "Stars at Bedtime", "Sleepy Moon Song"]),
]


def mb(value):
    """A size in MB as a decimal text with up to four decimals, no trailing zeros."""
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return text


def size_in(lo, hi):
    # Many small titles, few big ones: draw on a log scale.
    import math
    return round(math.exp(rng.uniform(math.log(lo), math.log(hi))), rng.choice([1, 2, 3, 4]))


def main():
    categories = [{"id": cid, "name": name, "type": ctype} for cid, name, ctype, *_ in CATEGORIES]
    software = []
    melodies = []
    melody_code = 50001
    for cid, name, ctype, base, prefix, sizes, years in CATEGORIES:
        if ctype == 2:
            for i, (title, comment, tracks) in enumerate(ALBUMS):
                code = base + i
                total = 0.0
                for track in tracks:
                    size = round(rng.uniform(2.6, 9.8), 4)
                    total += size
                    melodies.append({"code": melody_code, "albumCode": code, "title": track, "size": mb(size)})
                    melody_code += 1
                software.append({
                    "code": code, "title": title, "size": mb(round(total, 4)), "cdName": f"{prefix}-{i // 4 + 1:02d}",
                    "categoryId": cid, "year": rng.randint(*years),
                    "comments": f"{comment} {len(tracks)} tracks, MP3 192 kbit/s.",
                })
            continue
        for i, (title, comment) in enumerate(SOFTWARE[cid]):
            entry = {
                "code": base + i, "title": title, "size": mb(size_in(*sizes)), "cdName": f"{prefix}-{i // 6 + 1:02d}",
                "categoryId": cid, "year": rng.randint(*years), "comments": comment,
            }
            if title in NO_PICTURE:
                entry["picture"] = "none"
            software.append(entry)

    description = {
        "categories": categories,
        "software": software,
        "melodies": melodies,
        "info": [
            "Brightwave Media Services Ltd.",
            "Harbour Street 17, Eastbridge EB4 2QT",
            "orders@brightwave-media.example",
            "www.brightwave-media.example",
            "+44 20 7946 0958",
            "Catalogue 2003/2, database version 2.20",
            "700",
        ],
        "remarks": "Remarks.rtf",
    }
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.json")
    # One record a line keeps the file easy to read and to compare.
    def rows(items):
        return "[\n" + ",\n".join("  " + json.dumps(item, ensure_ascii=False) for item in items) + "\n ]"

    parts = [f' "{key}": {rows(value) if key in ("categories", "software", "melodies") else json.dumps(value, ensure_ascii=False)}'
             for key, value in description.items()]
    with open(out, "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join(parts) + "\n}\n")
    print(f"{len(categories)} categories, {len(software)} titles, {len(ALBUMS)} albums, {len(melodies)} melodies")


if __name__ == "__main__":
    main()
