/*
 * Maps six continent names to sets of country and territory names. The table is built on first use
 * and then shared by later calls; countries looks up one continent in it, while continentOrder
 * supplies a fixed sequence that the hash itself cannot give. The continent names are written out
 * in both the table and the order list, so a renamed or added continent has to be changed in both
 * places with the same spelling.
 */
#include "models/ContinentTable.h"

namespace {

// Names are matched as whole, case-sensitive strings, so "United States" is found but "USA" or
// "united states" is not. No name stands in two continents, which lets a country be traced back to
// a single one; keep that when adding entries.
QHash<QString, QSet<QString>> buildContinentCountries()
{
    QHash<QString, QSet<QString>> table;
    // Inserting a key that is already present replaces its whole set, so each continent needs
    // exactly one insert with its full list. Central America and the Caribbean are counted here,
    // and island territories such as Puerto Rico and Aruba are entries of their own. "Curacao" is
    // written without its cedilla, so the accented spelling does not match.
    table.insert(QStringLiteral("North America"), {
        QStringLiteral("United States"), QStringLiteral("Canada"), QStringLiteral("Mexico"),
        QStringLiteral("Guatemala"), QStringLiteral("Honduras"), QStringLiteral("El Salvador"),
        QStringLiteral("Nicaragua"), QStringLiteral("Costa Rica"), QStringLiteral("Panama"),
        QStringLiteral("Belize"), QStringLiteral("Jamaica"), QStringLiteral("Cuba"), QStringLiteral("Haiti"),
        QStringLiteral("Dominican Republic"), QStringLiteral("Puerto Rico"), QStringLiteral("Bahamas"),
        QStringLiteral("Trinidad and Tobago"), QStringLiteral("Barbados"), QStringLiteral("Saint Lucia"),
        QStringLiteral("Grenada"), QStringLiteral("Saint Vincent and the Grenadines"),
        QStringLiteral("Antigua and Barbuda"), QStringLiteral("Dominica"),
        QStringLiteral("Saint Kitts and Nevis"), QStringLiteral("Cayman Islands"), QStringLiteral("Bermuda"),
        QStringLiteral("British Virgin Islands"), QStringLiteral("U.S. Virgin Islands"),
        QStringLiteral("Martinique"), QStringLiteral("Guadeloupe"), QStringLiteral("Aruba"),
        QStringLiteral("Curacao"), QStringLiteral("Sint Maarten"),
        QStringLiteral("Turks and Caicos Islands")
    });
    // French Guiana and the Falkland Islands are listed by their own names, so a lookup here finds
    // them without regard to France or the United Kingdom.
    table.insert(QStringLiteral("South America"), {
        QStringLiteral("Brazil"), QStringLiteral("Argentina"), QStringLiteral("Chile"),
        QStringLiteral("Colombia"), QStringLiteral("Peru"), QStringLiteral("Venezuela"),
        QStringLiteral("Ecuador"), QStringLiteral("Bolivia"), QStringLiteral("Paraguay"),
        QStringLiteral("Uruguay"), QStringLiteral("Guyana"), QStringLiteral("Suriname"),
        QStringLiteral("French Guiana"), QStringLiteral("Falkland Islands")
    });
    // Cyprus and Greenland are placed here, while Russia and Turkey are found under Asia. Jersey,
    // Guernsey and the Isle of Man stand beside the United Kingdom as separate names. The Czech
    // Republic is held under that name only, so "Czechia" does not match, and "Aland Islands" is
    // written without its ring.
    table.insert(QStringLiteral("Europe"), {
        QStringLiteral("United Kingdom"), QStringLiteral("Germany"), QStringLiteral("France"),
        QStringLiteral("Italy"), QStringLiteral("Spain"), QStringLiteral("Netherlands"),
        QStringLiteral("Switzerland"), QStringLiteral("Belgium"), QStringLiteral("Sweden"),
        QStringLiteral("Norway"), QStringLiteral("Denmark"), QStringLiteral("Finland"),
        QStringLiteral("Ireland"), QStringLiteral("Portugal"), QStringLiteral("Austria"),
        QStringLiteral("Greece"), QStringLiteral("Poland"), QStringLiteral("Czech Republic"),
        QStringLiteral("Romania"), QStringLiteral("Hungary"), QStringLiteral("Bulgaria"),
        QStringLiteral("Slovakia"), QStringLiteral("Croatia"), QStringLiteral("Slovenia"),
        QStringLiteral("Estonia"), QStringLiteral("Latvia"), QStringLiteral("Lithuania"),
        QStringLiteral("Luxembourg"), QStringLiteral("Malta"), QStringLiteral("Cyprus"),
        QStringLiteral("Iceland"), QStringLiteral("Ukraine"), QStringLiteral("Belarus"),
        QStringLiteral("Moldova"), QStringLiteral("Serbia"), QStringLiteral("Montenegro"),
        QStringLiteral("Albania"), QStringLiteral("North Macedonia"),
        QStringLiteral("Bosnia and Herzegovina"), QStringLiteral("Liechtenstein"), QStringLiteral("Monaco"),
        QStringLiteral("San Marino"), QStringLiteral("Vatican City"), QStringLiteral("Andorra"),
        QStringLiteral("Isle of Man"), QStringLiteral("Jersey"), QStringLiteral("Guernsey"),
        QStringLiteral("Faroe Islands"), QStringLiteral("Gibraltar"), QStringLiteral("Aland Islands"),
        QStringLiteral("Svalbard"), QStringLiteral("Greenland"), QStringLiteral("Kosovo")
    });
    // Countries that span or border Europe are settled here: Russia, Turkey, Kazakhstan, Georgia,
    // Armenia and Azerbaijan. Moving one means removing it from this set as well as adding it to
    // the other. "UAE" is held as the abbreviation, so "United Arab Emirates" does not match.
    table.insert(QStringLiteral("Asia"), {
        QStringLiteral("China"), QStringLiteral("Japan"), QStringLiteral("India"),
        QStringLiteral("South Korea"), QStringLiteral("Singapore"), QStringLiteral("Israel"),
        QStringLiteral("Taiwan"), QStringLiteral("Hong Kong"), QStringLiteral("Vietnam"),
        QStringLiteral("Thailand"), QStringLiteral("Malaysia"), QStringLiteral("Indonesia"),
        QStringLiteral("Philippines"), QStringLiteral("Pakistan"), QStringLiteral("Bangladesh"),
        QStringLiteral("Sri Lanka"), QStringLiteral("Nepal"), QStringLiteral("Cambodia"),
        QStringLiteral("Myanmar"), QStringLiteral("Laos"), QStringLiteral("Mongolia"),
        QStringLiteral("Brunei"), QStringLiteral("Bhutan"), QStringLiteral("Maldives"),
        QStringLiteral("Saudi Arabia"), QStringLiteral("UAE"), QStringLiteral("Qatar"),
        QStringLiteral("Kuwait"), QStringLiteral("Bahrain"), QStringLiteral("Oman"), QStringLiteral("Iran"),
        QStringLiteral("Iraq"), QStringLiteral("Turkey"), QStringLiteral("Syria"), QStringLiteral("Lebanon"),
        QStringLiteral("Jordan"), QStringLiteral("Yemen"), QStringLiteral("Afghanistan"),
        QStringLiteral("Kazakhstan"), QStringLiteral("Uzbekistan"), QStringLiteral("Turkmenistan"),
        QStringLiteral("Kyrgyzstan"), QStringLiteral("Tajikistan"), QStringLiteral("Armenia"),
        QStringLiteral("Azerbaijan"), QStringLiteral("Georgia"), QStringLiteral("North Korea"),
        QStringLiteral("Macau"), QStringLiteral("Palestine"), QStringLiteral("East Timor"),
        QStringLiteral("Russia")
    });
    // Several names contain others, such as Niger and Nigeria, Guinea and Equatorial Guinea, or
    // Sudan and South Sudan. Whole-name lookup keeps them apart, which a substring search would
    // not. "Reunion" and "Sao Tome and Principe" are written without accents, and "Ivory Coast"
    // and "Cape Verde" are the only forms held for those countries.
    table.insert(QStringLiteral("Africa"), {
        QStringLiteral("South Africa"), QStringLiteral("Nigeria"), QStringLiteral("Kenya"),
        QStringLiteral("Egypt"), QStringLiteral("Morocco"), QStringLiteral("Ethiopia"),
        QStringLiteral("Ghana"), QStringLiteral("Tanzania"), QStringLiteral("Uganda"),
        QStringLiteral("Rwanda"), QStringLiteral("Senegal"), QStringLiteral("Ivory Coast"),
        QStringLiteral("Angola"), QStringLiteral("Mozambique"), QStringLiteral("Zimbabwe"),
        QStringLiteral("Zambia"), QStringLiteral("Namibia"), QStringLiteral("Botswana"),
        QStringLiteral("Madagascar"), QStringLiteral("Mauritius"), QStringLiteral("Seychelles"),
        QStringLiteral("Tunisia"), QStringLiteral("Algeria"), QStringLiteral("Libya"),
        QStringLiteral("Sudan"), QStringLiteral("South Sudan"), QStringLiteral("Somalia"),
        QStringLiteral("Djibouti"), QStringLiteral("Eritrea"), QStringLiteral("Mali"),
        QStringLiteral("Burkina Faso"), QStringLiteral("Niger"), QStringLiteral("Chad"),
        QStringLiteral("Cameroon"), QStringLiteral("Gabon"), QStringLiteral("Congo"),
        QStringLiteral("Democratic Republic of the Congo"), QStringLiteral("Malawi"),
        QStringLiteral("Lesotho"), QStringLiteral("Eswatini"), QStringLiteral("Guinea"),
        QStringLiteral("Sierra Leone"), QStringLiteral("Liberia"), QStringLiteral("Togo"),
        QStringLiteral("Benin"), QStringLiteral("Gambia"), QStringLiteral("Cape Verde"),
        QStringLiteral("Comoros"), QStringLiteral("Mauritania"), QStringLiteral("Burundi"),
        QStringLiteral("Guinea-Bissau"), QStringLiteral("Equatorial Guinea"),
        QStringLiteral("Western Sahara"), QStringLiteral("Reunion"), QStringLiteral("Mayotte"),
        QStringLiteral("Saint Helena"), QStringLiteral("Central African Republic"),
        QStringLiteral("Sao Tome and Principe")
    });
    // Pacific territories are grouped by place, not by the state they belong to: Guam and American
    // Samoa are here although Puerto Rico is under North America, and New Caledonia is here
    // although France is under Europe.
    table.insert(QStringLiteral("Oceania"), {
        QStringLiteral("Australia"), QStringLiteral("New Zealand"), QStringLiteral("Papua New Guinea"),
        QStringLiteral("Fiji"), QStringLiteral("Solomon Islands"), QStringLiteral("Vanuatu"),
        QStringLiteral("New Caledonia"), QStringLiteral("French Polynesia"), QStringLiteral("Samoa"),
        QStringLiteral("Tonga"), QStringLiteral("American Samoa"), QStringLiteral("Cook Islands"),
        QStringLiteral("Guam"), QStringLiteral("Kiribati"), QStringLiteral("Marshall Islands"),
        QStringLiteral("Micronesia"), QStringLiteral("Nauru"), QStringLiteral("Niue"),
        QStringLiteral("Northern Mariana Islands"), QStringLiteral("Palau"),
        QStringLiteral("Pitcairn Islands"), QStringLiteral("Tokelau"), QStringLiteral("Tuvalu"),
        QStringLiteral("Wallis and Futuna")
    });
    return table;
}

} // namespace

// A QHash has no dependable iteration order, so code that walks the continents in a stable
// sequence needs this list. Each entry is also a key of the table.
const QStringList &ContinentTable::continentOrder()
{
    static const QStringList order{
        QStringLiteral("North America"), QStringLiteral("South America"), QStringLiteral("Europe"),
        QStringLiteral("Asia"),          QStringLiteral("Africa"),        QStringLiteral("Oceania"),
    };
    return order;
}

// The reference stays valid until the statics are destroyed at program exit, and being const it
// keeps callers from changing the shared table.
const QHash<QString, QSet<QString>> &ContinentTable::continentCountries()
{
    // Function-local statics are initialised once, safely across threads.
    static const QHash<QString, QSet<QString>> table = buildContinentCountries();
    return table;
}

// Returns a set of the caller's own: Qt containers share their data until written to, so the copy
// is cheap and changing it leaves the table as it was.
QSet<QString> ContinentTable::countries(const QString &continent)
{
    // For an unknown continent, such as "Antarctica" or "europe" in lower case, value gives an
    // empty set and adds no key, so a misspelling looks the same as a continent without countries.
    return continentCountries().value(continent);
}
