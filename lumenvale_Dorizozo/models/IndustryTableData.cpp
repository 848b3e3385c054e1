// The industry taxonomy's reference data: 48 groups, 1126 entries, 800 distinct names. A
// name may belong to several groups ("Video Conferencing" to five); each group's industries
// sit under the one category "Services".
#include "models/IndustryTable.h"

// Fills the table from literals; industryHierarchy() calls it to initialise its static. Neither
// the order of the groups nor the order of names inside a list reaches callers of industries() and
// allIndustries(), since the hash is unordered and the lists are sorted on the way out. The
// spelling does matter: groups are looked up and duplicates recognised by exact, case-sensitive
// text, so a changed letter makes a new name.
IndustryTable::Hierarchy IndustryTable::buildHierarchy()
{
    Hierarchy hierarchy;
    // insert() replaces the value of an existing key, so calling this twice with one group name
    // would keep the second list and lose the first. Put extra industries into the group's
    // existing call. The wrapping adds the category level that Hierarchy demands; collectGroup
    // loops over categories without reading their names.
    auto addGroup = [&hierarchy](const QString &group, const QStringList &industries) {
        hierarchy.insert(group, {{QStringLiteral("Services"), industries}});
    };

    // "Delivery" here and "Delivery Service" under Transportation are different strings and stay
    // two entries in allIndustries(). Several names are shared by exact spelling, among them
    // "Courier Service" with Transportation, "College Recruiting" with Education and "Trade Shows"
    // with Events, so renaming one of them means editing both lists.
    addGroup(QStringLiteral("Administrative Services"), {
        QStringLiteral("Archiving Service"), QStringLiteral("Call Center"),
        QStringLiteral("Collection Agency"), QStringLiteral("College Recruiting"),
        QStringLiteral("Courier Service"), QStringLiteral("Delivery"), QStringLiteral("Document Preparation"),
        QStringLiteral("Employee Benefits"), QStringLiteral("Extermination Service"),
        QStringLiteral("Facilities Support Services"), QStringLiteral("Housekeeping Service"),
        QStringLiteral("Human Resources"), QStringLiteral("Knowledge Management"),
        QStringLiteral("Office Administration"), QStringLiteral("Packaging Services"),
        QStringLiteral("Payroll"), QStringLiteral("Physical Security"), QStringLiteral("Project Management"),
        QStringLiteral("Staffing Agency"), QStringLiteral("Trade Shows"), QStringLiteral("Virtual Workforce")
    });
    // "Advertising" is both the group's key and one of its industries; industries("Advertising")
    // reads it as the key and returns the whole list. Eight of the fifteen names, from "Affiliate
    // Marketing" to "Video Advertising", stand under Sales and Marketing as well, so a spelling
    // changed in one place would split a name in two.
    addGroup(QStringLiteral("Advertising"), {
        QStringLiteral("Ad Exchange"), QStringLiteral("Ad Network"), QStringLiteral("Ad Retargeting"),
        QStringLiteral("Ad Server"), QStringLiteral("Ad Targeting"), QStringLiteral("Advertising"),
        QStringLiteral("Advertising Platforms"), QStringLiteral("Affiliate Marketing"),
        QStringLiteral("Local Advertising"), QStringLiteral("Mobile Advertising"),
        QStringLiteral("Native Advertising"), QStringLiteral("Outdoor Advertising"), QStringLiteral("SEM"),
        QStringLiteral("Social Media Advertising"), QStringLiteral("Video Advertising")
    });
    // None of these ten names recurs in another group, so taking one out here removes it from
    // allIndustries() as well. The key is the full phrase: industries("Agriculture") returns an
    // empty list, because that text is an industry and not a group.
    addGroup(QStringLiteral("Agriculture and Farming"), {
        QStringLiteral("AgTech"), QStringLiteral("Agriculture"), QStringLiteral("Animal Feed"),
        QStringLiteral("Aquaculture"), QStringLiteral("Equestrian"), QStringLiteral("Farming"),
        QStringLiteral("Forestry"), QStringLiteral("Horticulture"), QStringLiteral("Hydroponics"),
        QStringLiteral("Livestock")
    });
    // All seven names are listed under Software too. Dropping this group would therefore leave
    // allIndustries() unchanged, yet industries("Apps") would turn empty. "Apps" itself is a group
    // key, a member of this group and a member of Software.
    addGroup(QStringLiteral("Apps"), {
        QStringLiteral("App Discovery"), QStringLiteral("Apps"), QStringLiteral("Consumer Applications"),
        QStringLiteral("Enterprise Applications"), QStringLiteral("Mobile Apps"),
        QStringLiteral("Reading Apps"), QStringLiteral("Web Apps")
    });
    // Each name has a second home: Software holds all but "Intelligent Systems", which is found
    // under Data and Analytics. "Artificial Intelligence" is the key here and an industry in four
    // groups: this one, Data and Analytics, Science and Engineering, and Software. The set in
    // allIndustries() reduces those four entries to one.
    addGroup(QStringLiteral("Artificial Intelligence"), {
        QStringLiteral("Artificial Intelligence"), QStringLiteral("Generative AI"),
        QStringLiteral("Intelligent Systems"), QStringLiteral("Machine Learning"),
        QStringLiteral("Natural Language Processing"), QStringLiteral("Predictive Analytics"),
        QStringLiteral("Robotic Process Automation")
    });
    // Six of the eight names are repeated under Science and Engineering; the other two, "Genetics"
    // and "Quantified Self", are repeated under Health Care and under Data and Analytics. A name
    // introduced here alone would be the first in this group to depend on it for its place in
    // allIndustries().
    addGroup(QStringLiteral("Biotechnology"), {
        QStringLiteral("Bioinformatics"), QStringLiteral("Biometrics"), QStringLiteral("Biopharma"),
        QStringLiteral("Biotechnology"), QStringLiteral("Genetics"), QStringLiteral("Life Science"),
        QStringLiteral("Neuroscience"), QStringLiteral("Quantified Self")
    });
    // The key is written with "&" where other group names use "and". The lookup is exact, so
    // industries("Blockchain and Cryptocurrency") finds nothing. "Cryptocurrency" is repeated
    // under Financial Services, Payments and Software, and "Blockchain" under Other, while the key
    // as a whole is no industry name.
    addGroup(QStringLiteral("Blockchain & Cryptocurrency"), {
        QStringLiteral("Bitcoin"), QStringLiteral("Blockchain"), QStringLiteral("Cryptocurrency"),
        QStringLiteral("Decentralized Finance"), QStringLiteral("Ethereum"),
        QStringLiteral("Non-Fungible Token"), QStringLiteral("Smart Contracts"), QStringLiteral("Web3")
    });
    // "Lingerie" and "Shoes" are shared with Consumer Goods, and "Fashion" with Design. The hyphen
    // and the lower-case "cleaning" in "Laundry and Dry-cleaning" belong to the name;
    // "Dry-Cleaning" would count as another entry in the sets, which compare case.
    addGroup(QStringLiteral("Clothing and Apparel"), {
        QStringLiteral("Apparel"), QStringLiteral("Fashion"), QStringLiteral("Laundry and Dry-cleaning"),
        QStringLiteral("Lingerie"), QStringLiteral("Shoes")
    });
    // Short names that begin longer ones, such as "Gift" and "Gift Card" or "Retail" and "Retail
    // Technology", do not disturb splitNames(): a part without a table name holding a comma runs
    // to the next comma, so "Gift Card,Gift" gives those two names. "Gift Card" is repeated under
    // Financial Services, "Sporting Goods" under Sports and "Virtual Goods" under Software.
    addGroup(QStringLiteral("Commerce and Shopping"), {
        QStringLiteral("Auctions"), QStringLiteral("Classifieds"), QStringLiteral("Collectibles"),
        QStringLiteral("Consumer Reviews"), QStringLiteral("Coupons"), QStringLiteral("Drop Shipping"),
        QStringLiteral("E-Commerce"), QStringLiteral("E-Commerce Platforms"), QStringLiteral("Flash Sale"),
        QStringLiteral("Gift"), QStringLiteral("Gift Card"), QStringLiteral("Gift Exchange"),
        QStringLiteral("Gift Registry"), QStringLiteral("Group Buying"), QStringLiteral("Local Shopping"),
        QStringLiteral("Made to Order"), QStringLiteral("Marketplace"), QStringLiteral("Online Auctions"),
        QStringLiteral("Personalization"), QStringLiteral("Point of Sale"), QStringLiteral("Price Comparison"),
        QStringLiteral("Rental"), QStringLiteral("Retail"), QStringLiteral("Retail Technology"),
        QStringLiteral("Shopping"), QStringLiteral("Shopping Mall"), QStringLiteral("Social Shopping"),
        QStringLiteral("Sporting Goods"), QStringLiteral("Subscription Box"),
        QStringLiteral("Vending and Concessions"), QStringLiteral("Virtual Goods"),
        QStringLiteral("Wholesale")
    });
    // The apostrophes in "Men's" and "Women's" are the plain ASCII character, and a typographic
    // one would not compare equal. Four names, "LGBT", "Millennials", "Non Profit" and
    // "Retirement", are repeated under Other. "Cannabis" stands in three groups: this one, Food
    // and Beverage, and Health Care.
    addGroup(QStringLiteral("Community and Lifestyle"), {
        QStringLiteral("Adult"), QStringLiteral("Baby"), QStringLiteral("Cannabis"),
        QStringLiteral("Children"), QStringLiteral("Communities"), QStringLiteral("Dating"),
        QStringLiteral("Elderly"), QStringLiteral("Family"), QStringLiteral("Funerals"),
        QStringLiteral("Humanitarian"), QStringLiteral("LGBT"), QStringLiteral("Leisure"),
        QStringLiteral("Lifestyle"), QStringLiteral("Men's"), QStringLiteral("Millennials"),
        QStringLiteral("Nightlife"), QStringLiteral("Non Profit"), QStringLiteral("Parenting"),
        QStringLiteral("Pet"), QStringLiteral("Private Social Networking"),
        QStringLiteral("Professional Networking"), QStringLiteral("Q&A"), QStringLiteral("Religion"),
        QStringLiteral("Retirement"), QStringLiteral("Sex Industry"), QStringLiteral("Social"),
        QStringLiteral("Social Entrepreneurship"), QStringLiteral("Teenagers"), QStringLiteral("Wedding"),
        QStringLiteral("Women's"), QStringLiteral("Young Adults")
    });
    // All thirteen names are contained in the Hardware list, so this group is a narrower view of
    // that one and adds nothing of its own to allIndustries(). A device name added here needs its
    // own entry under Hardware if that containment is to last. "Smart Home" is found under Real
    // Estate as well.
    addGroup(QStringLiteral("Consumer Electronics"), {
        QStringLiteral("Computer"), QStringLiteral("Consumer Electronics"), QStringLiteral("Drones"),
        QStringLiteral("Electronics"), QStringLiteral("Google Glass"), QStringLiteral("Mobile Devices"),
        QStringLiteral("Nintendo"), QStringLiteral("Playstation"), QStringLiteral("Roku"),
        QStringLiteral("Smart Home"), QStringLiteral("Wearables"), QStringLiteral("Windows Phone"),
        QStringLiteral("Xbox")
    });
    // The key doubles as an industry name. "Green Consumer Goods" and "Fast-Moving Consumer Goods"
    // are separate entries, since nothing in the lookups matches on part of a name. "Drones" is
    // repeated under Consumer Electronics and Hardware, "Comics" under Media and Entertainment,
    // and "Green Consumer Goods" under Sustainability.
    addGroup(QStringLiteral("Consumer Goods"), {
        QStringLiteral("Beauty"), QStringLiteral("Comics"), QStringLiteral("Consumer Goods"),
        QStringLiteral("Cosmetics"), QStringLiteral("DIY"), QStringLiteral("Drones"),
        QStringLiteral("Eyewear"), QStringLiteral("Fast-Moving Consumer Goods"), QStringLiteral("Flowers"),
        QStringLiteral("Furniture"), QStringLiteral("Green Consumer Goods"), QStringLiteral("Handmade"),
        QStringLiteral("Household Appliances"), QStringLiteral("Jewelry"), QStringLiteral("Lingerie"),
        QStringLiteral("Luxury Goods"), QStringLiteral("Personal Care"), QStringLiteral("Shoes"),
        QStringLiteral("Tobacco"), QStringLiteral("Toys"), QStringLiteral("Watches")
    });
    // Fourteen of these nineteen names are repeated under Media and Entertainment, "Publishing"
    // and "News" among them. "Photo Editing", "Photo Sharing" and "Printing" are not, and "Social
    // Bookmarking" has its second entry under Other. Selecting one group is therefore no
    // substitute for selecting the other.
    addGroup(QStringLiteral("Content and Publishing"), {
        QStringLiteral("Blogging Platforms"), QStringLiteral("Content"), QStringLiteral("Content Creators"),
        QStringLiteral("Content Delivery Network"), QStringLiteral("Content Discovery"),
        QStringLiteral("Creative Agency"), QStringLiteral("DRM"), QStringLiteral("Digital Media"),
        QStringLiteral("EBooks"), QStringLiteral("Journalism"), QStringLiteral("News"),
        QStringLiteral("Photo Editing"), QStringLiteral("Photo Sharing"), QStringLiteral("Photography"),
        QStringLiteral("Printing"), QStringLiteral("Publishing"), QStringLiteral("Social Bookmarking"),
        QStringLiteral("Video Editing"), QStringLiteral("Video Streaming")
    });
    // The slash in "A/B Testing" is ordinary text; splitNames() breaks at commas and at nothing
    // else. Five names are shared with the Artificial Intelligence group, and four research and
    // testing names, "Consumer Research", "Market Research", "Product Research" and "Usability
    // Testing", with Design. A rename has to reach each of those lists.
    addGroup(QStringLiteral("Data and Analytics"), {
        QStringLiteral("A/B Testing"), QStringLiteral("Analytics"),
        QStringLiteral("Application Performance Management"), QStringLiteral("Artificial Intelligence"),
        QStringLiteral("Big Data"), QStringLiteral("Bioinformatics"), QStringLiteral("Biometrics"),
        QStringLiteral("Business Intelligence"), QStringLiteral("Consumer Research"),
        QStringLiteral("Data Governance"), QStringLiteral("Data Integration"),
        QStringLiteral("Data Management"), QStringLiteral("Data Mining"), QStringLiteral("Data Visualization"),
        QStringLiteral("Database"), QStringLiteral("Facial Recognition"), QStringLiteral("Geospatial"),
        QStringLiteral("Image Recognition"), QStringLiteral("Intelligent Systems"),
        QStringLiteral("Location Based Services"), QStringLiteral("Machine Learning"),
        QStringLiteral("Market Research"), QStringLiteral("Natural Language Processing"),
        QStringLiteral("Predictive Analytics"), QStringLiteral("Product Research"),
        QStringLiteral("Quantified Self"), QStringLiteral("Speech Recognition"),
        QStringLiteral("Test and Measurement"), QStringLiteral("Text Analytics"),
        QStringLiteral("Usability Testing"), QStringLiteral("Web Analytics")
    });
    // "Industrial Design" and "Mechanical Design" are repeated under Hardware, "CAD" under
    // Software and "Human Computer Interaction" under Science and Engineering. "Web Design" stays
    // here, while "Web Development" is listed under Internet Services and Software, so the two web
    // names come from different groups.
    addGroup(QStringLiteral("Design"), {
        QStringLiteral("CAD"), QStringLiteral("Consumer Research"), QStringLiteral("Design"),
        QStringLiteral("Fashion"), QStringLiteral("Graphic Design"),
        QStringLiteral("Human Computer Interaction"), QStringLiteral("Industrial Design"),
        QStringLiteral("Interior Design"), QStringLiteral("Market Research"),
        QStringLiteral("Mechanical Design"), QStringLiteral("Product Design"),
        QStringLiteral("Product Research"), QStringLiteral("UX Design"), QStringLiteral("Usability Testing"),
        QStringLiteral("Web Design")
    });
    // "E-Learning", "EdTech" and "MOOC" are repeated under Software, "Alumni" and "Universities"
    // under Other. "Education" is key and industry at once. "Music Education" and "STEM Education"
    // have second entries under Music and Audio and under Science and Engineering, each spelled
    // the same so that the set merges them.
    addGroup(QStringLiteral("Education"), {
        QStringLiteral("Alumni"), QStringLiteral("Charter Schools"), QStringLiteral("College Recruiting"),
        QStringLiteral("Continuing Education"), QStringLiteral("Corporate Training"),
        QStringLiteral("E-Learning"), QStringLiteral("EdTech"), QStringLiteral("Education"),
        QStringLiteral("Edutainment"), QStringLiteral("Higher Education"), QStringLiteral("Language Learning"),
        QStringLiteral("MOOC"), QStringLiteral("Music Education"), QStringLiteral("Personal Development"),
        QStringLiteral("Primary Education"), QStringLiteral("STEM Education"),
        QStringLiteral("Secondary Education"), QStringLiteral("Skill Assessment"), QStringLiteral("Textbook"),
        QStringLiteral("Training"), QStringLiteral("Tutoring"), QStringLiteral("Universities"),
        QStringLiteral("Vocational Education")
    });
    // "Biofuel", "Biomass Energy" and "Solar" stand in three groups: this one, Natural Resources
    // and Sustainability. "Wind Energy" is listed in the latter two and not here, so
    // industries("Energy") does not return it. "Fuel" and "Fuel Cell" are two names, told apart by
    // exact text.
    addGroup(QStringLiteral("Energy"), {
        QStringLiteral("Battery"), QStringLiteral("Biofuel"), QStringLiteral("Biomass Energy"),
        QStringLiteral("Clean Energy"), QStringLiteral("Electrical Distribution"), QStringLiteral("Energy"),
        QStringLiteral("Energy Efficiency"), QStringLiteral("Energy Management"),
        QStringLiteral("Energy Storage"), QStringLiteral("Fossil Fuels"), QStringLiteral("Fuel"),
        QStringLiteral("Fuel Cell"), QStringLiteral("Geothermal Energy"), QStringLiteral("Hydroelectric"),
        QStringLiteral("Nuclear"), QStringLiteral("Oil and Gas"), QStringLiteral("Power Grid"),
        QStringLiteral("Renewable Energy"), QStringLiteral("Solar")
    });
    // Five names, "Event Management", "Event Promotion", "Events", "Nightclubs" and "Ticketing",
    // are repeated under Media and Entertainment. The similar "Event Planning" and "Event
    // Marketing" belong to Professional Services and to Sales and Marketing; industries("Events")
    // returns neither of them.
    addGroup(QStringLiteral("Events"), {
        QStringLiteral("Concerts"), QStringLiteral("Event Management"), QStringLiteral("Event Promotion"),
        QStringLiteral("Events"), QStringLiteral("Nightclubs"), QStringLiteral("Reservations"),
        QStringLiteral("Ticketing"), QStringLiteral("Trade Shows"), QStringLiteral("Wedding")
    });
    // Contains the whole of the Lending and Investments list and all of the Payments list but
    // "Billing". An industry added to either smaller group has to be entered here too if it should
    // come back from industries("Financial Services"), because groups are stored as separate lists
    // with no link between them. "Payments" is an industry here and the key of its own group.
    addGroup(QStringLiteral("Financial Services"), {
        QStringLiteral("Accounting"), QStringLiteral("Angel Investment"), QStringLiteral("Asset Management"),
        QStringLiteral("Auto Insurance"), QStringLiteral("Banking"), QStringLiteral("Bitcoin"),
        QStringLiteral("Commercial Insurance"), QStringLiteral("Commercial Lending"),
        QStringLiteral("Consumer Lending"), QStringLiteral("Credit"), QStringLiteral("Credit Bureau"),
        QStringLiteral("Credit Cards"), QStringLiteral("Crowdfunding"), QStringLiteral("Cryptocurrency"),
        QStringLiteral("Debit Cards"), QStringLiteral("Debt Collections"),
        QStringLiteral("Decentralized Finance"), QStringLiteral("Embedded Finance"), QStringLiteral("FinTech"),
        QStringLiteral("Finance"), QStringLiteral("Financial Exchanges"), QStringLiteral("Financial Services"),
        QStringLiteral("Fraud Detection"), QStringLiteral("Funding Platform"), QStringLiteral("Gift Card"),
        QStringLiteral("Health Insurance"), QStringLiteral("Hedge Funds"), QStringLiteral("Impact Investing"),
        QStringLiteral("Incubators"), QStringLiteral("InsurTech"), QStringLiteral("Insurance"),
        QStringLiteral("Leasing"), QStringLiteral("Lending"), QStringLiteral("Life Insurance"),
        QStringLiteral("Micro Lending"), QStringLiteral("Mobile Payments"), QStringLiteral("Payments"),
        QStringLiteral("Personal Finance"), QStringLiteral("Prediction Markets"),
        QStringLiteral("Private Equity"), QStringLiteral("Property Insurance"),
        QStringLiteral("Real Estate Investment"), QStringLiteral("Retirement Planning"),
        QStringLiteral("Stock Exchanges"), QStringLiteral("Tax Preparation"),
        QStringLiteral("Trading Platform"), QStringLiteral("Transaction Processing"),
        QStringLiteral("Venture Capital"), QStringLiteral("Virtual Currency"),
        QStringLiteral("Wealth Management")
    });
    // The capital "And" in "Wine And Spirits" is part of the stored text, unlike the lower-case
    // "and" in names such as "Oil and Gas"; an exact comparison with "Wine and Spirits" fails.
    // "Nutrition" is shared with Health Care and Sports, "Hospitality" with Travel and Tourism,
    // and "Organic Food" is not the "Organic" of Sustainability.
    addGroup(QStringLiteral("Food and Beverage"), {
        QStringLiteral("Alternative Protein"), QStringLiteral("Bakery"), QStringLiteral("Beverages"),
        QStringLiteral("Brewing"), QStringLiteral("Cannabis"), QStringLiteral("Catering"),
        QStringLiteral("Coffee"), QStringLiteral("Confectionery"), QStringLiteral("Cooking"),
        QStringLiteral("Craft Beer"), QStringLiteral("Dairy"), QStringLiteral("Dietary Supplements"),
        QStringLiteral("Distillery"), QStringLiteral("Farmers Market"), QStringLiteral("Food Delivery"),
        QStringLiteral("Food Processing"), QStringLiteral("Food Trucks"), QStringLiteral("Fruit"),
        QStringLiteral("Grocery"), QStringLiteral("Hospitality"), QStringLiteral("Meal Kits"),
        QStringLiteral("Nutrition"), QStringLiteral("Organic Food"), QStringLiteral("Recipes"),
        QStringLiteral("Restaurants"), QStringLiteral("Seafood"), QStringLiteral("Snack Food"),
        QStringLiteral("Specialty Foods"), QStringLiteral("Tea"), QStringLiteral("Vegan"),
        QStringLiteral("Wine And Spirits"), QStringLiteral("Winery")
    });
    // "eSports" begins with a small letter in each of the three groups that hold it: this one,
    // Media and Entertainment, and Sports. Written "ESports" in one of them it would survive the
    // set as a second name. "Fantasy Sports" has the same three homes, and "Video Games" and
    // "Online Games" are shared with Media and Entertainment.
    addGroup(QStringLiteral("Gaming"), {
        QStringLiteral("Casual Games"), QStringLiteral("Console Games"), QStringLiteral("Contests"),
        QStringLiteral("Fantasy Sports"), QStringLiteral("Gambling"), QStringLiteral("Gamification"),
        QStringLiteral("Gaming"), QStringLiteral("MMO Games"), QStringLiteral("Online Games"),
        QStringLiteral("PC Games"), QStringLiteral("Serious Games"), QStringLiteral("Video Games"),
        QStringLiteral("eSports")
    });
    // "CivicTech", "GovTech" and "Military" are repeated under Information Technology, and "Law
    // Enforcement" under Privacy and Security. "National Security" here and "Homeland Security"
    // under Privacy and Security are different names, so neither list returns the other's entry.
    addGroup(QStringLiteral("Government and Military"), {
        QStringLiteral("CivicTech"), QStringLiteral("GovTech"), QStringLiteral("Government"),
        QStringLiteral("Law Enforcement"), QStringLiteral("Military"), QStringLiteral("National Security"),
        QStringLiteral("Politics"), QStringLiteral("Public Safety"), QStringLiteral("Social Assistance")
    });
    // Holds the complete Consumer Electronics list among its own names. The bracketed
    // abbreviations, as in "Field-Programmable Gate Array (FPGA)", belong to the stored text, so
    // looking for the name without them finds no equal entry. "Video Conferencing" and "Private
    // Cloud" are repeated under Information Technology, Internet Services and Software.
    // "Telecommunications" is an industry here, while the Messaging and Telecommunications group
    // holds "Wired Telecommunications".
    addGroup(QStringLiteral("Hardware"), {
        QStringLiteral("3D Printing"), QStringLiteral("3D Technology"),
        QStringLiteral("Application Specific Integrated Circuit (ASIC)"), QStringLiteral("Augmented Reality"),
        QStringLiteral("Cloud Infrastructure"), QStringLiteral("Communication Hardware"),
        QStringLiteral("Communications Infrastructure"), QStringLiteral("Computer"),
        QStringLiteral("Computer Vision"), QStringLiteral("Consumer Electronics"), QStringLiteral("DSP"),
        QStringLiteral("Data Center"), QStringLiteral("Data Center Automation"),
        QStringLiteral("Data Storage"), QStringLiteral("Drone Management"), QStringLiteral("Drones"),
        QStringLiteral("Electronic Design Automation (EDA)"), QStringLiteral("Electronics"),
        QStringLiteral("Embedded Systems"), QStringLiteral("Field-Programmable Gate Array (FPGA)"),
        QStringLiteral("Flash Storage"), QStringLiteral("GPS"), QStringLiteral("GPU"),
        QStringLiteral("Google Glass"), QStringLiteral("Hardware"), QStringLiteral("Industrial Design"),
        QStringLiteral("Laser"), QStringLiteral("Lighting"), QStringLiteral("Mechanical Design"),
        QStringLiteral("Mobile Devices"), QStringLiteral("NFC"), QStringLiteral("Network Hardware"),
        QStringLiteral("Nintendo"), QStringLiteral("Optical Communication"), QStringLiteral("Playstation"),
        QStringLiteral("Private Cloud"), QStringLiteral("Quantum Computing"), QStringLiteral("RFID"),
        QStringLiteral("RISC"), QStringLiteral("Retail Technology"), QStringLiteral("Robotics"),
        QStringLiteral("Roku"), QStringLiteral("Satellite Communication"), QStringLiteral("Semiconductor"),
        QStringLiteral("Sensor"), QStringLiteral("Smart Home"), QStringLiteral("Telecommunications"),
        QStringLiteral("Video Conferencing"), QStringLiteral("Virtual Reality"),
        QStringLiteral("Virtualization"), QStringLiteral("Wearables"), QStringLiteral("Windows Phone"),
        QStringLiteral("Wireless"), QStringLiteral("Xbox")
    });
    // The key is also an industry, and "Home Health Care" is a further entry of its own. Names
    // come in from quite different groups: "Health Insurance" from Financial Services, "Employee
    // Benefits" from Administrative Services, "Funerals" from Community and Lifestyle, "Genetics"
    // from Biotechnology. "mHealth" keeps its small first letter here and under Mobile.
    addGroup(QStringLiteral("Health Care"), {
        QStringLiteral("Alternative Medicine"), QStringLiteral("Assisted Living"),
        QStringLiteral("Assistive Technology"), QStringLiteral("Biopharma"), QStringLiteral("Cannabis"),
        QStringLiteral("Child Care"), QStringLiteral("Clinical Trials"), QStringLiteral("Cognitive Computing"),
        QStringLiteral("Dental"), QStringLiteral("Diabetes"), QStringLiteral("Dietary Supplements"),
        QStringLiteral("Digital Health"), QStringLiteral("Elder Care"),
        QStringLiteral("Electronic Health Record (EHR)"), QStringLiteral("Emergency Medicine"),
        QStringLiteral("Employee Benefits"), QStringLiteral("Fertility"), QStringLiteral("First Aid"),
        QStringLiteral("Funerals"), QStringLiteral("Genetics"), QStringLiteral("Health Care"),
        QStringLiteral("Health Diagnostics"), QStringLiteral("Health Insurance"),
        QStringLiteral("Home Health Care"), QStringLiteral("Hospital"), QStringLiteral("Medical"),
        QStringLiteral("Medical Device"), QStringLiteral("Medical Imaging"), QStringLiteral("Mental Health"),
        QStringLiteral("Nursing and Residential Care"), QStringLiteral("Nutraceutical"),
        QStringLiteral("Nutrition"), QStringLiteral("Outpatient Care"), QStringLiteral("Personal Health"),
        QStringLiteral("Pharmaceutical"), QStringLiteral("Precision Medicine"), QStringLiteral("Psychology"),
        QStringLiteral("Rehabilitation"), QStringLiteral("Telehealth"), QStringLiteral("Therapeutics"),
        QStringLiteral("Veterinary"), QStringLiteral("Wellness"), QStringLiteral("mHealth")
    });
    // Seven security names, from "Cloud Security" to "Penetration Testing", are shared with
    // Privacy and Security. "CRM", "Social CRM" and "Sales Automation" each stand in three groups:
    // this one, Sales and Marketing, and Software. "Information and Communications Technology
    // (ICT)" holds no comma, so splitNames() needs no special treatment for it.
    addGroup(QStringLiteral("Information Technology"), {
        QStringLiteral("Business Information Systems"), QStringLiteral("CMS"), QStringLiteral("CRM"),
        QStringLiteral("CivicTech"), QStringLiteral("Cloud Data Services"), QStringLiteral("Cloud Management"),
        QStringLiteral("Cloud Security"), QStringLiteral("Contact Management"),
        QStringLiteral("Cyber Security"), QStringLiteral("Data Center"),
        QStringLiteral("Data Center Automation"), QStringLiteral("Data Integration"),
        QStringLiteral("Data Mining"), QStringLiteral("Data Visualization"), QStringLiteral("DevOps"),
        QStringLiteral("Document Management"), QStringLiteral("E-Signature"), QStringLiteral("Email"),
        QStringLiteral("GovTech"), QStringLiteral("IT Infrastructure"), QStringLiteral("IT Management"),
        QStringLiteral("Identity Management"), QStringLiteral("Information Services"),
        QStringLiteral("Information Technology"),
        QStringLiteral("Information and Communications Technology (ICT)"),
        QStringLiteral("Intrusion Detection"), QStringLiteral("Management Information Systems"),
        QStringLiteral("Messaging"), QStringLiteral("Military"), QStringLiteral("Network Security"),
        QStringLiteral("Penetration Testing"), QStringLiteral("Private Cloud"), QStringLiteral("Reputation"),
        QStringLiteral("Sales Automation"), QStringLiteral("Scheduling"), QStringLiteral("Social CRM"),
        QStringLiteral("Spam Filtering"), QStringLiteral("Technical Support"),
        QStringLiteral("Unified Communications"), QStringLiteral("Video Chat"),
        QStringLiteral("Video Conferencing"), QStringLiteral("Virtualization"), QStringLiteral("VoIP")
    });
    // "Internet" is an industry while the key is "Internet Services", so industries("Internet")
    // comes back empty. "Cloud Management" is shared with Information Technology and Software,
    // "Cloud Infrastructure" with Hardware and "Cloud Computing" with Software. The seven
    // communication names of this list, such as "Email" and "VoIP", form the larger part of
    // Messaging and Telecommunications.
    addGroup(QStringLiteral("Internet Services"), {
        QStringLiteral("Cloud Computing"), QStringLiteral("Cloud Data Services"),
        QStringLiteral("Cloud Infrastructure"), QStringLiteral("Cloud Management"),
        QStringLiteral("Cloud Storage"), QStringLiteral("Darknet"), QStringLiteral("Domain Registrar"),
        QStringLiteral("E-Commerce Platforms"), QStringLiteral("Ediscovery"), QStringLiteral("Email"),
        QStringLiteral("ISP"), QStringLiteral("Internet"), QStringLiteral("Internet of Things"),
        QStringLiteral("Location Based Services"), QStringLiteral("Messaging"),
        QStringLiteral("Music Streaming"), QStringLiteral("Online Forums"), QStringLiteral("Online Portals"),
        QStringLiteral("Private Cloud"), QStringLiteral("Product Search"), QStringLiteral("SEM"),
        QStringLiteral("SEO"), QStringLiteral("SMS"), QStringLiteral("Search Engine"),
        QStringLiteral("Semantic Search"), QStringLiteral("Semantic Web"), QStringLiteral("Social Media"),
        QStringLiteral("Social Media Management"), QStringLiteral("Social Network"),
        QStringLiteral("Unified Communications"), QStringLiteral("Vertical Search"),
        QStringLiteral("Video Chat"), QStringLiteral("Video Conferencing"), QStringLiteral("Visual Search"),
        QStringLiteral("VoIP"), QStringLiteral("Web Browsers"), QStringLiteral("Web Development"),
        QStringLiteral("Web Hosting")
    });
    // A subset of Financial Services: all fifteen names are listed there. The plain industry
    // "Lending" is in that larger list and not in this one. In allIndustries() this group adds
    // nothing new, so its purpose is the narrower choice that industries("Lending and
    // Investments") returns.
    addGroup(QStringLiteral("Lending and Investments"), {
        QStringLiteral("Angel Investment"), QStringLiteral("Banking"), QStringLiteral("Commercial Lending"),
        QStringLiteral("Consumer Lending"), QStringLiteral("Credit"), QStringLiteral("Credit Cards"),
        QStringLiteral("Financial Exchanges"), QStringLiteral("Funding Platform"),
        QStringLiteral("Hedge Funds"), QStringLiteral("Impact Investing"), QStringLiteral("Incubators"),
        QStringLiteral("Micro Lending"), QStringLiteral("Stock Exchanges"), QStringLiteral("Trading Platform"),
        QStringLiteral("Venture Capital")
    });
    // "Manufacturing" is key and industry, beside more specific names such as "Paper
    // Manufacturing" that are entries in their own right. "Advanced Materials", "Industrial
    // Automation" and "Industrial Engineering" are shared with Science and Engineering, and "3D
    // Printing" with Hardware. The leading digit has no special meaning to the lookups.
    addGroup(QStringLiteral("Manufacturing"), {
        QStringLiteral("3D Printing"), QStringLiteral("Advanced Materials"), QStringLiteral("Foundries"),
        QStringLiteral("Industrial"), QStringLiteral("Industrial Automation"),
        QStringLiteral("Industrial Engineering"), QStringLiteral("Industrial Manufacturing"),
        QStringLiteral("Machinery Manufacturing"), QStringLiteral("Manufacturing"),
        QStringLiteral("Paper Manufacturing"), QStringLiteral("Plastics and Rubber Manufacturing"),
        QStringLiteral("Textiles"), QStringLiteral("Wood Processing")
    });
    // Takes in eleven of the twelve Video names and ten of the twelve Music and Audio names. The
    // ones left out are "Video Advertising", "Music Education" and "Music Venues". An industry
    // added to one of those two groups does not appear here by itself. "Video on Demand" is
    // spelled with a small "on" in both lists that hold it, which the set needs to merge them.
    addGroup(QStringLiteral("Media and Entertainment"), {
        QStringLiteral("Amusement Park and Arcade"), QStringLiteral("Animation"), QStringLiteral("Art"),
        QStringLiteral("Audio"), QStringLiteral("Audiobooks"), QStringLiteral("Blogging Platforms"),
        QStringLiteral("Broadcasting"), QStringLiteral("Celebrity"), QStringLiteral("Comedy"),
        QStringLiteral("Comics"), QStringLiteral("Content"), QStringLiteral("Content Creators"),
        QStringLiteral("Content Discovery"), QStringLiteral("Content Syndication"),
        QStringLiteral("Creative Agency"), QStringLiteral("DRM"), QStringLiteral("Digital Entertainment"),
        QStringLiteral("Digital Media"), QStringLiteral("EBooks"), QStringLiteral("Edutainment"),
        QStringLiteral("Event Management"), QStringLiteral("Event Promotion"), QStringLiteral("Events"),
        QStringLiteral("Fantasy Sports"), QStringLiteral("Film"), QStringLiteral("Film Distribution"),
        QStringLiteral("Film Production"), QStringLiteral("Guides"), QStringLiteral("In-Flight Entertainment"),
        QStringLiteral("Independent Music"), QStringLiteral("Journalism"), QStringLiteral("Karaoke"),
        QStringLiteral("Live Entertainment"), QStringLiteral("Media and Entertainment"),
        QStringLiteral("Motion Capture"), QStringLiteral("Music"), QStringLiteral("Music Label"),
        QStringLiteral("Music Streaming"), QStringLiteral("Musical Instruments"), QStringLiteral("News"),
        QStringLiteral("Nightclubs"), QStringLiteral("Nightlife"), QStringLiteral("Online Games"),
        QStringLiteral("Performing Arts"), QStringLiteral("Photography"), QStringLiteral("Podcast"),
        QStringLiteral("Publishing"), QStringLiteral("Radio"), QStringLiteral("Reading Apps"),
        QStringLiteral("Social Media"), QStringLiteral("Social News"), QStringLiteral("Streaming Media"),
        QStringLiteral("Television"), QStringLiteral("Theatre"), QStringLiteral("Ticketing"),
        QStringLiteral("Video"), QStringLiteral("Video Editing"), QStringLiteral("Video Games"),
        QStringLiteral("Video Streaming"), QStringLiteral("Video on Demand"), QStringLiteral("Virtual World"),
        QStringLiteral("eSports")
    });
    // Seven of the nine names are repeated under Internet Services and "Meeting Software" is
    // repeated under Software; "Wired Telecommunications" is the one entry found in this group
    // alone. "Messaging" is an industry and not a key, so a lookup has to use the full group name.
    addGroup(QStringLiteral("Messaging and Telecommunications"), {
        QStringLiteral("Email"), QStringLiteral("Meeting Software"), QStringLiteral("Messaging"),
        QStringLiteral("SMS"), QStringLiteral("Unified Communications"), QStringLiteral("Video Chat"),
        QStringLiteral("Video Conferencing"), QStringLiteral("VoIP"),
        QStringLiteral("Wired Telecommunications")
    });
    // Apart from "Mobile" itself, each name here is repeated elsewhere: "Mobile Payments" under
    // Financial Services, Payments and Software, "Mobile Apps" under Apps and Software, "Wireless"
    // under Hardware. "Mobile Advertising" belongs to Advertising and to Sales and Marketing, so
    // industries("Mobile") does not return it.
    addGroup(QStringLiteral("Mobile"), {
        QStringLiteral("Android"), QStringLiteral("Google Glass"), QStringLiteral("Mobile"),
        QStringLiteral("Mobile Apps"), QStringLiteral("Mobile Devices"), QStringLiteral("Mobile Payments"),
        QStringLiteral("Windows Phone"), QStringLiteral("Wireless"), QStringLiteral("iOS"),
        QStringLiteral("mHealth")
    });
    // Ten of the twelve names are repeated under Media and Entertainment. "Music Education" has
    // its other entry under Education, and "Music Venues" stands in this list alone, so removing
    // it here would remove it from allIndustries(). "Music Streaming" is also listed under
    // Internet Services.
    addGroup(QStringLiteral("Music and Audio"), {
        QStringLiteral("Audio"), QStringLiteral("Audiobooks"), QStringLiteral("Independent Music"),
        QStringLiteral("Karaoke"), QStringLiteral("Music"), QStringLiteral("Music Education"),
        QStringLiteral("Music Label"), QStringLiteral("Music Streaming"), QStringLiteral("Music Venues"),
        QStringLiteral("Musical Instruments"), QStringLiteral("Podcast"), QStringLiteral("Radio")
    });
    // "Natural Resources" is the key, an industry of this group and an industry of Sustainability.
    // The energy names "Biofuel", "Biomass Energy", "Fossil Fuels", "Oil and Gas" and "Solar" are
    // shared with Energy. "Water" stays apart from "Water Purification" and "Water
    // Transportation", which belong to other groups.
    addGroup(QStringLiteral("Natural Resources"), {
        QStringLiteral("Biofuel"), QStringLiteral("Biomass Energy"), QStringLiteral("Fossil Fuels"),
        QStringLiteral("Mineral"), QStringLiteral("Mining"), QStringLiteral("Mining Technology"),
        QStringLiteral("Natural Resources"), QStringLiteral("Oil and Gas"), QStringLiteral("Precious Metals"),
        QStringLiteral("Solar"), QStringLiteral("Timber"), QStringLiteral("Water"),
        QStringLiteral("Wind Energy")
    });
    // Half of the six names are borrowed: "GPS" is repeated under Hardware, "Geospatial" under
    // Data and Analytics, and "Location Based Services" under that group and Internet Services.
    // "Navigation" is the industry; the key needs the full "Navigation and Mapping".
    addGroup(QStringLiteral("Navigation and Mapping"), {
        QStringLiteral("GPS"), QStringLiteral("Geospatial"), QStringLiteral("Indoor Positioning"),
        QStringLiteral("Location Based Services"), QStringLiteral("Mapping Services"),
        QStringLiteral("Navigation")
    });
    // An ordinary group and not a fallback: industries() returns an empty list for an unknown
    // group name and never turns to this entry. Many names are repeated in more specific groups,
    // such as "Universities" in Education or "Technical Support" in Information Technology.
    // "Professional Services" is an industry here but the key of another group, so passing it to
    // industries() returns that group's list.
    addGroup(QStringLiteral("Other"), {
        QStringLiteral("Alumni"), QStringLiteral("Association"), QStringLiteral("B2B"), QStringLiteral("B2C"),
        QStringLiteral("Blockchain"), QStringLiteral("Charity"), QStringLiteral("Collaboration"),
        QStringLiteral("Collaborative Consumption"), QStringLiteral("Commercial"), QStringLiteral("Consumer"),
        QStringLiteral("Crowdsourcing"), QStringLiteral("Customer Service"), QStringLiteral("Desktop Apps"),
        QStringLiteral("Emerging Markets"), QStringLiteral("Enterprise"), QStringLiteral("Ethereum"),
        QStringLiteral("Franchise"), QStringLiteral("Freemium"), QStringLiteral("Generation Y"),
        QStringLiteral("Generation Z"), QStringLiteral("Homeless Shelter"), QStringLiteral("Infrastructure"),
        QStringLiteral("Knowledge Management"), QStringLiteral("LGBT"), QStringLiteral("Millennials"),
        QStringLiteral("Non Profit"), QStringLiteral("Peer to Peer"), QStringLiteral("Professional Services"),
        QStringLiteral("Project Management"), QStringLiteral("Real Time"), QStringLiteral("Retirement"),
        QStringLiteral("Service Industry"), QStringLiteral("Sharing Economy"),
        QStringLiteral("Small and Medium Businesses"), QStringLiteral("Social Bookmarking"),
        QStringLiteral("Social Impact"), QStringLiteral("Subscription Service"),
        QStringLiteral("Technical Support"), QStringLiteral("Underserved Children"),
        QStringLiteral("Universities")
    });
    // Nine of the ten names are repeated under Financial Services; "Billing" has its second entry
    // under Software. "Payments" is key and industry, and because it is an industry of Financial
    // Services too, the same text can stand at both levels of a selection tree. selectionByName()
    // then gives the top-level node's flag.
    addGroup(QStringLiteral("Payments"), {
        QStringLiteral("Billing"), QStringLiteral("Bitcoin"), QStringLiteral("Credit Cards"),
        QStringLiteral("Cryptocurrency"), QStringLiteral("Debit Cards"), QStringLiteral("Fraud Detection"),
        QStringLiteral("Mobile Payments"), QStringLiteral("Payments"),
        QStringLiteral("Transaction Processing"), QStringLiteral("Virtual Currency")
    });
    // Short names stand beside longer ones that begin with them. They remain separate entries,
    // because the sets compare whole strings and splitNames() cuts at commas. "Operating Systems"
    // is shared with Software, and the game console names with Consumer Electronics and Hardware.
    // Names that begin with a small letter must keep it to merge with their copies in other lists.
    addGroup(QStringLiteral("Platforms"), {
        QStringLiteral("Android"), QStringLiteral("Facebook"), QStringLiteral("Google"),
        QStringLiteral("Google Glass"), QStringLiteral("Linux"), QStringLiteral("Nintendo"),
        QStringLiteral("Operating Systems"), QStringLiteral("Playstation"), QStringLiteral("Roku"),
        QStringLiteral("Tizen"), QStringLiteral("Twitter"), QStringLiteral("WebOS"), QStringLiteral("Windows"),
        QStringLiteral("Windows Phone"), QStringLiteral("Xbox"), QStringLiteral("iOS"),
        QStringLiteral("macOS")
    });
    // Nearly half of the list is shared with Information Technology. Others come from further
    // groups: "DRM" from Content and Publishing, "Fraud Detection" from Financial Services and
    // Payments, "Physical Security" from Administrative Services, "Security" from Software.
    // "Privacy" and "Security" are two industries, and neither works as a key for industries().
    addGroup(QStringLiteral("Privacy and Security"), {
        QStringLiteral("Cloud Security"), QStringLiteral("Corrections Facilities"),
        QStringLiteral("Cyber Security"), QStringLiteral("DRM"), QStringLiteral("E-Signature"),
        QStringLiteral("Fraud Detection"), QStringLiteral("Homeland Security"),
        QStringLiteral("Identity Management"), QStringLiteral("Intrusion Detection"),
        QStringLiteral("Law Enforcement"), QStringLiteral("Network Security"),
        QStringLiteral("Penetration Testing"), QStringLiteral("Physical Security"), QStringLiteral("Privacy"),
        QStringLiteral("Security")
    });
    // The key does not occur in its own list; as an industry, "Professional Services" is found
    // under Other. industries("Professional Services") therefore returns twenty-three names
    // without the group's own. "Accounting" is shared with Financial Services, "Customer Service"
    // with Other and "Professional Networking" with Community and Lifestyle.
    addGroup(QStringLiteral("Professional Services"), {
        QStringLiteral("Accounting"), QStringLiteral("Business Development"),
        QStringLiteral("Career Planning"), QStringLiteral("Compliance"), QStringLiteral("Consulting"),
        QStringLiteral("Customer Service"), QStringLiteral("Employment"),
        QStringLiteral("Environmental Consulting"), QStringLiteral("Event Planning"),
        QStringLiteral("Field Support"), QStringLiteral("Freelance"), QStringLiteral("Innovation Management"),
        QStringLiteral("Intellectual Property"), QStringLiteral("Legal"), QStringLiteral("Legal Tech"),
        QStringLiteral("Management Consulting"), QStringLiteral("Outsourcing"),
        QStringLiteral("Professional Networking"), QStringLiteral("Quality Assurance"),
        QStringLiteral("Recruiting"), QStringLiteral("Risk Management"), QStringLiteral("Social Recruiting"),
        QStringLiteral("Translation Service")
    });
    // "Heating, Ventilation, and Air Conditioning" holds two commas, so namesHoldingComma() picks
    // it up and splitNames() takes it whole. The text "Plumbing,Heating, Ventilation, and Air
    // Conditioning,Mortgage" gives three names and not five. The match needs the commas and single
    // spaces as written here. "Smart Home" is shared with Consumer Electronics and Hardware,
    // "Vacation Rental" with Travel and Tourism.
    addGroup(QStringLiteral("Real Estate"), {
        QStringLiteral("Architecture"), QStringLiteral("Building Maintenance"),
        QStringLiteral("Building Material"), QStringLiteral("Commercial Lending"),
        QStringLiteral("Commercial Real Estate"), QStringLiteral("Construction"), QStringLiteral("Coworking"),
        QStringLiteral("Facility Management"), QStringLiteral("Heating, Ventilation, and Air Conditioning"),
        QStringLiteral("Home Decor"), QStringLiteral("Home Improvement"), QStringLiteral("Home Renovation"),
        QStringLiteral("Home Services"), QStringLiteral("Home and Garden"), QStringLiteral("Housing"),
        QStringLiteral("Janitorial Service"), QStringLiteral("Landscaping"), QStringLiteral("Mortgage"),
        QStringLiteral("Plumbing"), QStringLiteral("PropTech"), QStringLiteral("Property Development"),
        QStringLiteral("Property Management"), QStringLiteral("Real Estate"),
        QStringLiteral("Real Estate Brokerage"), QStringLiteral("Real Estate Investment"),
        QStringLiteral("Rental Property"), QStringLiteral("Residential"), QStringLiteral("Self-Storage"),
        QStringLiteral("Smart Building"), QStringLiteral("Smart Cities"), QStringLiteral("Smart Home"),
        QStringLiteral("Timeshare"), QStringLiteral("Vacation Rental")
    });
    // Eight names are shared with Advertising, including "Advertising" itself, which is a group
    // key elsewhere and a plain industry here. "SEO" and "Social Media Management" are repeated
    // under Internet Services, and "Marketing Automation" under Software. "Local", "Local
    // Advertising" and "Local Business" are three entries, and none of them stands for the others.
    addGroup(QStringLiteral("Sales and Marketing"), {
        QStringLiteral("Advertising"), QStringLiteral("Affiliate Marketing"), QStringLiteral("App Marketing"),
        QStringLiteral("Brand Marketing"), QStringLiteral("CRM"), QStringLiteral("Cause Marketing"),
        QStringLiteral("Content Marketing"), QStringLiteral("Digital Marketing"),
        QStringLiteral("Digital Signage"), QStringLiteral("Direct Marketing"), QStringLiteral("Direct Sales"),
        QStringLiteral("Email Marketing"), QStringLiteral("Event Marketing"),
        QStringLiteral("Growth Marketing"), QStringLiteral("Lead Generation"),
        QStringLiteral("Lead Management"), QStringLiteral("Local"), QStringLiteral("Local Advertising"),
        QStringLiteral("Local Business"), QStringLiteral("Loyalty Programs"), QStringLiteral("Marketing"),
        QStringLiteral("Marketing Automation"), QStringLiteral("Mobile Advertising"),
        QStringLiteral("Multi-level Marketing"), QStringLiteral("Outdoor Advertising"),
        QStringLiteral("Personal Branding"), QStringLiteral("Public Relations"), QStringLiteral("SEM"),
        QStringLiteral("SEO"), QStringLiteral("Sales"), QStringLiteral("Sales Automation"),
        QStringLiteral("Social CRM"), QStringLiteral("Social Media Advertising"),
        QStringLiteral("Social Media Management"), QStringLiteral("Social Media Marketing"),
        QStringLiteral("Sponsorship"), QStringLiteral("Video Advertising")
    });
    // Draws on many groups: the life science names on Biotechnology, "Nuclear" on Energy,
    // "Environmental Engineering" on Sustainability, "Laser", "Semiconductor" and "Quantum
    // Computing" on Hardware. "Material Science" and "Advanced Materials" are separate industries.
    // "Robotics" and "Embedded Systems" each stand in three groups: this one, Hardware and
    // Software.
    addGroup(QStringLiteral("Science and Engineering"), {
        QStringLiteral("Advanced Materials"), QStringLiteral("Aerospace"),
        QStringLiteral("Artificial Intelligence"), QStringLiteral("Bioinformatics"),
        QStringLiteral("Biometrics"), QStringLiteral("Biopharma"), QStringLiteral("Biotechnology"),
        QStringLiteral("Chemical"), QStringLiteral("Chemical Engineering"),
        QStringLiteral("Civil Engineering"), QStringLiteral("Embedded Systems"),
        QStringLiteral("Environmental Engineering"), QStringLiteral("Human Computer Interaction"),
        QStringLiteral("Industrial Automation"), QStringLiteral("Industrial Engineering"),
        QStringLiteral("Laser"), QStringLiteral("Life Science"), QStringLiteral("Marine Technology"),
        QStringLiteral("Material Science"), QStringLiteral("Mechanical Engineering"),
        QStringLiteral("Nanotechnology"), QStringLiteral("Neuroscience"), QStringLiteral("Nuclear"),
        QStringLiteral("Quantum Computing"), QStringLiteral("Robotics"), QStringLiteral("STEM Education"),
        QStringLiteral("Semiconductor"), QStringLiteral("Software Engineering")
    });
    // The longest list in the table, and the one that takes in the whole Apps group. Much of it is
    // repeated elsewhere, so a spelling corrected here has to be searched for through the other
    // groups. "Software" is key and industry, beside "Consumer Software", "Embedded Software" and
    // "Enterprise Software" as entries of their own. "Presentation Software" and "Presentations"
    // are likewise two names.
    addGroup(QStringLiteral("Software"), {
        QStringLiteral("3D Technology"), QStringLiteral("Android"), QStringLiteral("App Discovery"),
        QStringLiteral("Application Performance Management"), QStringLiteral("Apps"),
        QStringLiteral("Artificial Intelligence"), QStringLiteral("Augmented Reality"),
        QStringLiteral("Billing"), QStringLiteral("Bitcoin"), QStringLiteral("Browser Extensions"),
        QStringLiteral("CAD"), QStringLiteral("CMS"), QStringLiteral("CRM"), QStringLiteral("Cloud Computing"),
        QStringLiteral("Cloud Management"), QStringLiteral("Cloud-Native Software"),
        QStringLiteral("Computer Vision"), QStringLiteral("Consumer Applications"),
        QStringLiteral("Consumer Software"), QStringLiteral("Contact Management"),
        QStringLiteral("Cryptocurrency"), QStringLiteral("Data Center Automation"),
        QStringLiteral("Data Integration"), QStringLiteral("Data Storage"),
        QStringLiteral("Data Visualization"), QStringLiteral("Database"), QStringLiteral("Developer APIs"),
        QStringLiteral("Developer Platform"), QStringLiteral("Developer Tools"),
        QStringLiteral("Document Management"), QStringLiteral("Drone Management"),
        QStringLiteral("E-Learning"), QStringLiteral("EdTech"),
        QStringLiteral("Electronic Design Automation (EDA)"), QStringLiteral("Embedded Software"),
        QStringLiteral("Embedded Systems"), QStringLiteral("Enterprise Applications"),
        QStringLiteral("Enterprise Resource Planning (ERP)"), QStringLiteral("Enterprise Software"),
        QStringLiteral("Facial Recognition"), QStringLiteral("File Sharing"), QStringLiteral("Generative AI"),
        QStringLiteral("IaaS"), QStringLiteral("Image Recognition"), QStringLiteral("Linux"),
        QStringLiteral("Low-Code Platforms"), QStringLiteral("MOOC"), QStringLiteral("Machine Learning"),
        QStringLiteral("Marketing Automation"), QStringLiteral("Meeting Software"),
        QStringLiteral("Mobile Apps"), QStringLiteral("Mobile Payments"),
        QStringLiteral("Natural Language Processing"), QStringLiteral("No-Code Platforms"),
        QStringLiteral("Open Source"), QStringLiteral("Operating Systems"), QStringLiteral("PaaS"),
        QStringLiteral("Predictive Analytics"), QStringLiteral("Presentation Software"),
        QStringLiteral("Presentations"), QStringLiteral("Private Cloud"), QStringLiteral("Productivity Tools"),
        QStringLiteral("QR Codes"), QStringLiteral("Reading Apps"), QStringLiteral("Retail Technology"),
        QStringLiteral("Robotic Process Automation"), QStringLiteral("Robotics"), QStringLiteral("SaaS"),
        QStringLiteral("Sales Automation"), QStringLiteral("Scheduling"), QStringLiteral("Search Engine"),
        QStringLiteral("Security"), QStringLiteral("Simulation"), QStringLiteral("Social CRM"),
        QStringLiteral("Software"), QStringLiteral("Software Engineering"),
        QStringLiteral("Speech Recognition"), QStringLiteral("Task Management"),
        QStringLiteral("Text Analytics"), QStringLiteral("Transaction Processing"),
        QStringLiteral("Video Conferencing"), QStringLiteral("Virtual Assistant"),
        QStringLiteral("Virtual Currency"), QStringLiteral("Virtual Desktop"), QStringLiteral("Virtual Goods"),
        QStringLiteral("Virtual Reality"), QStringLiteral("Virtual World"), QStringLiteral("Virtualization"),
        QStringLiteral("Web Apps"), QStringLiteral("Web Browsers"), QStringLiteral("Web Development"),
        QStringLiteral("iOS"), QStringLiteral("macOS")
    });
    // "Fantasy Sports" and "eSports" are shared with Gaming and with Media and Entertainment,
    // "Nutrition" with Food and Beverage and Health Care, and "Sporting Goods" with Commerce and
    // Shopping. "Sports" is key and industry: in a selection tree, selecting the group yields the
    // one term "Sports", while selecting the member of that name yields the same text from one
    // level down.
    addGroup(QStringLiteral("Sports"), {
        QStringLiteral("American Football"), QStringLiteral("Baseball"), QStringLiteral("Basketball"),
        QStringLiteral("Boating"), QStringLiteral("Climbing"), QStringLiteral("Cricket"),
        QStringLiteral("Cycling"), QStringLiteral("Diving"), QStringLiteral("Fantasy Sports"),
        QStringLiteral("Fitness"), QStringLiteral("Golf"), QStringLiteral("Hockey"), QStringLiteral("Hunting"),
        QStringLiteral("Martial Arts"), QStringLiteral("Motorsports"), QStringLiteral("Nutrition"),
        QStringLiteral("Outdoors"), QStringLiteral("Racing"), QStringLiteral("Recreation"),
        QStringLiteral("Rugby"), QStringLiteral("Running"), QStringLiteral("Sailing"),
        QStringLiteral("Skiing"), QStringLiteral("Soccer"), QStringLiteral("Sporting Goods"),
        QStringLiteral("Sports"), QStringLiteral("Surfing"), QStringLiteral("Swimming"),
        QStringLiteral("Tennis"), QStringLiteral("eSports")
    });
    // Six names are shared with Energy, from "Biofuel" to "Solar"; "Wind Energy" and "Natural
    // Resources" come from the Natural Resources group, whose key is thus a plain industry here.
    // "CleanTech", "GreenTech" and "Climate Tech" differ in spacing, and the space counts:
    // "ClimateTech" would be a different name to the lookups.
    addGroup(QStringLiteral("Sustainability"), {
        QStringLiteral("Biofuel"), QStringLiteral("Biomass Energy"), QStringLiteral("Carbon Capture"),
        QStringLiteral("Circular Economy"), QStringLiteral("Clean Energy"), QStringLiteral("CleanTech"),
        QStringLiteral("Climate Tech"), QStringLiteral("Energy Efficiency"),
        QStringLiteral("Environmental Engineering"), QStringLiteral("Green Building"),
        QStringLiteral("Green Consumer Goods"), QStringLiteral("GreenTech"),
        QStringLiteral("Natural Resources"), QStringLiteral("Organic"), QStringLiteral("Pollution Control"),
        QStringLiteral("Recycling"), QStringLiteral("Renewable Energy"), QStringLiteral("Solar"),
        QStringLiteral("Sustainability"), QStringLiteral("Upcycling"), QStringLiteral("Waste Management"),
        QStringLiteral("Water Purification"), QStringLiteral("Wind Energy")
    });
    // "Marine Transportation" and "Water Transportation" are separate entries, as are "Shipping"
    // and "Shipping Broker". "Courier Service" is shared with Administrative Services and "Travel"
    // with Travel and Tourism. "Transportation" is key and industry, so
    // industries("Transportation") returns a list that contains the very name asked for.
    addGroup(QStringLiteral("Transportation"), {
        QStringLiteral("Air Transportation"), QStringLiteral("Automotive"),
        QStringLiteral("Autonomous Vehicles"), QStringLiteral("Bike Sharing"), QStringLiteral("Car Sharing"),
        QStringLiteral("Courier Service"), QStringLiteral("Delivery Service"),
        QStringLiteral("Electric Vehicle"), QStringLiteral("Fleet Management"),
        QStringLiteral("Freight Service"), QStringLiteral("Last Mile Transportation"),
        QStringLiteral("Limousine Service"), QStringLiteral("Logistics"),
        QStringLiteral("Marine Transportation"), QStringLiteral("Micromobility"),
        QStringLiteral("Moving Services"), QStringLiteral("Parking"), QStringLiteral("Ports and Harbors"),
        QStringLiteral("Procurement"), QStringLiteral("Public Transportation"), QStringLiteral("Railroad"),
        QStringLiteral("Recreational Vehicles"), QStringLiteral("Ride Sharing"), QStringLiteral("Shipping"),
        QStringLiteral("Shipping Broker"), QStringLiteral("Space Travel"),
        QStringLiteral("Supply Chain Management"), QStringLiteral("Taxi Service"),
        QStringLiteral("Transportation"), QStringLiteral("Travel"), QStringLiteral("Trucking"),
        QStringLiteral("Warehousing"), QStringLiteral("Water Transportation")
    });
    // Four of the sixteen names are repeated in other groups: "Amusement Park and Arcade" in Media
    // and Entertainment, "Hospitality" in Food and Beverage, "Travel" in Transportation and
    // "Vacation Rental" in Real Estate. "Travel" alone is no key, so industries("Travel") is empty
    // although the industry exists in two lists.
    addGroup(QStringLiteral("Travel and Tourism"), {
        QStringLiteral("Adventure Travel"), QStringLiteral("Amusement Park and Arcade"),
        QStringLiteral("Business Travel"), QStringLiteral("Casino"), QStringLiteral("Cruise"),
        QStringLiteral("Hospitality"), QStringLiteral("Hotel"), QStringLiteral("Museums and Historical Sites"),
        QStringLiteral("Parks"), QStringLiteral("Resorts"), QStringLiteral("Tour Operator"),
        QStringLiteral("Tourism"), QStringLiteral("Travel"), QStringLiteral("Travel Accommodations"),
        QStringLiteral("Travel Agency"), QStringLiteral("Vacation Rental")
    });
    // Each name has a copy elsewhere: eleven under Media and Entertainment, and "Video
    // Advertising" under Advertising and under Sales and Marketing. Removing the group would leave
    // allIndustries() as it is but empty the result of industries("Video"). "Video" is both key
    // and industry.
    addGroup(QStringLiteral("Video"), {
        QStringLiteral("Animation"), QStringLiteral("Broadcasting"), QStringLiteral("Film"),
        QStringLiteral("Film Distribution"), QStringLiteral("Film Production"),
        QStringLiteral("Motion Capture"), QStringLiteral("Television"), QStringLiteral("Video"),
        QStringLiteral("Video Advertising"), QStringLiteral("Video Editing"),
        QStringLiteral("Video Streaming"), QStringLiteral("Video on Demand")
    });
    // From here the hash passes into the static of industryHierarchy(), and callers see it through
    // a const reference. It cannot be extended at run time that way, so a new group needs its own
    // addGroup() call above this line.
    return hierarchy;
}
