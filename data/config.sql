-- The configuration database shipped with the program (config.dvc): the tables that start-up, the Options
-- dialog, the bill window and every new project read. Statements in the older engine's dialect, run one by
-- one through the program's database layer; each ends with ";".

-- Units of measurement. Dims: how many of the dimensions A, B and C the unit uses (0 for item units, which
-- are counted by the timesing alone). DP: decimal places of quantities in the unit; 0 rounds to whole units
-- and never lets a measured quantity become 0; tonnes take two places.
CREATE TABLE tblUnits;
ALTER TABLE tblUnits ADD COLUMN [Units] TEXT (10);
ALTER TABLE tblUnits ADD COLUMN [Dims] INTEGER;
ALTER TABLE tblUnits ADD COLUMN [DP] INTEGER;
ALTER TABLE tblUnits ADD COLUMN [ID] COUNTER PRIMARY KEY;
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('m', 1, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('m2', 2, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('m3', 3, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('nr', 1, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('item', 0, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('sum', 0, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('t', 1, 2);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('kg', 1, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('%', 1, 2);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('hr', 1, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('day', 1, 0);
INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('wk', 1, 0);

-- The bill window's font of each item level, 0 to 5; the headings of levels 0 and 1 in bold.
CREATE TABLE tblBillFonts;
ALTER TABLE tblBillFonts ADD COLUMN [Level] INTEGER;
ALTER TABLE tblBillFonts ADD COLUMN [Font] TEXT (50);
ALTER TABLE tblBillFonts ADD COLUMN [Size] DOUBLE;
ALTER TABLE tblBillFonts ADD COLUMN [Bold] YESNO;
ALTER TABLE tblBillFonts ADD COLUMN [Italics] YESNO;
ALTER TABLE tblBillFonts ADD COLUMN [Underline] YESNO;
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (0, 'Arial', 10, -1, 0, 0);
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (1, 'Arial', 10, -1, 0, 0);
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (2, 'Arial', 10, 0, 0, 0);
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (3, 'Arial', 10, 0, 0, 0);
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (4, 'Arial', 10, 0, 0, 0);
INSERT INTO tblBillFonts ([Level],[Font],[Size],[Bold],[Italics],[Underline]) VALUES (5, 'Arial', 10, 0, 0, 0);

-- Texts that a description typed into the bill gets replaced.
CREATE TABLE tblAutoCorrect;
ALTER TABLE tblAutoCorrect ADD COLUMN [Name] TEXT (50);
ALTER TABLE tblAutoCorrect ADD COLUMN [Value] TEXT (150);
INSERT INTO [tblAutoCorrect] ([Name],[Value]) VALUES ('(P)','(Provisional)');
INSERT INTO [tblAutoCorrect] ([Name],[Value]) VALUES ('(A)','(Approximate)');

-- Per-installation name/value pairs (the last folder used for each kind of document, and the like).
CREATE TABLE tblInfo;
ALTER TABLE tblInfo ADD COLUMN [Name] TEXT (50);
ALTER TABLE tblInfo ADD COLUMN [Value] TEXT (50);
INSERT INTO [tblInfo] ([Name],[Value]) VALUES ('Revision','0');

-- The classification lists that every new project copies with their rows.
CREATE TABLE tblElements;
ALTER TABLE tblElements ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblElements ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblElements ADD COLUMN [Description] TEXT (150);
INSERT INTO tblElements (Reference, Description) VALUES ('1','Substructure');
INSERT INTO tblElements (Reference, Description) VALUES ('2A','Frame');
INSERT INTO tblElements (Reference, Description) VALUES ('2B','Upper floors');
INSERT INTO tblElements (Reference, Description) VALUES ('2C','Roof');
INSERT INTO tblElements (Reference, Description) VALUES ('2D','Stairs');
INSERT INTO tblElements (Reference, Description) VALUES ('2E','External walls');
INSERT INTO tblElements (Reference, Description) VALUES ('2F','Windows and external doors');
INSERT INTO tblElements (Reference, Description) VALUES ('2G','Internal walls and partitions');
INSERT INTO tblElements (Reference, Description) VALUES ('2H','Internal doors');
INSERT INTO tblElements (Reference, Description) VALUES ('3A','Wall finishes');
INSERT INTO tblElements (Reference, Description) VALUES ('3B','Floor finishes');
INSERT INTO tblElements (Reference, Description) VALUES ('3C','Ceiling finishes');
INSERT INTO tblElements (Reference, Description) VALUES ('4','Fittings and furnishings');
INSERT INTO tblElements (Reference, Description) VALUES ('5','Services');
INSERT INTO tblElements (Reference, Description) VALUES ('6','External works');

CREATE TABLE tblLocations;
ALTER TABLE tblLocations ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblLocations ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblLocations ADD COLUMN [Description] TEXT (150);
INSERT INTO tblLocations (Reference, Description) VALUES ('A','Location1');
INSERT INTO tblLocations (Reference, Description) VALUES ('B','Location2');
INSERT INTO tblLocations (Reference, Description) VALUES ('C','Location3');
INSERT INTO tblLocations (Reference, Description) VALUES ('D','Location4');

CREATE TABLE tblGroups;
ALTER TABLE tblGroups ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblGroups ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblGroups ADD COLUMN [Description] TEXT (150);
INSERT INTO tblGroups (Reference, Description) VALUES ('A','Group1');
INSERT INTO tblGroups (Reference, Description) VALUES ('B','Group2');
INSERT INTO tblGroups (Reference, Description) VALUES ('C','Group3');
INSERT INTO tblGroups (Reference, Description) VALUES ('D','Group4');

-- The five lists that start-up makes when they are missing, shipped with the same default rows.
CREATE TABLE tblBills;
ALTER TABLE tblBills ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblBills ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblBills ADD COLUMN [Description] TEXT (150);
INSERT INTO tblBills(Reference, Description) VALUES ('A','Bill1');
INSERT INTO tblBills(Reference, Description) VALUES ('B','Bill2');
INSERT INTO tblBills(Reference, Description) VALUES ('C','Bill3');
INSERT INTO tblBills(Reference, Description) VALUES ('D','Bill4');

CREATE TABLE tblTrades;
ALTER TABLE tblTrades ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblTrades ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblTrades ADD COLUMN [Description] TEXT (150);
INSERT INTO tblTrades(Reference, Description) VALUES ('A','Trade1');
INSERT INTO tblTrades(Reference, Description) VALUES ('B','Trade2');
INSERT INTO tblTrades(Reference, Description) VALUES ('C','Trade3');
INSERT INTO tblTrades(Reference, Description) VALUES ('D','Trade4');

CREATE TABLE tblPlots;
ALTER TABLE tblPlots ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblPlots ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblPlots ADD COLUMN [Description] TEXT (150);
INSERT INTO tblPlots(Reference, Description) VALUES ('A','Plot1');
INSERT INTO tblPlots(Reference, Description) VALUES ('B','Plot2');
INSERT INTO tblPlots(Reference, Description) VALUES ('C','Plot3');
INSERT INTO tblPlots(Reference, Description) VALUES ('D','Plot4');

CREATE TABLE tblTypes;
ALTER TABLE tblTypes ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblTypes ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblTypes ADD COLUMN [Description] TEXT (150);
INSERT INTO tblTypes(Reference, Description) VALUES ('A','House Type A');
INSERT INTO tblTypes(Reference, Description) VALUES ('B','House Type B');
INSERT INTO tblTypes(Reference, Description) VALUES ('C','House Type C');
INSERT INTO tblTypes(Reference, Description) VALUES ('D','House Type D');

CREATE TABLE tblSuppliers;
ALTER TABLE tblSuppliers ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblSuppliers ADD COLUMN [Reference] TEXT (50);
ALTER TABLE tblSuppliers ADD COLUMN [Description] TEXT (150);
INSERT INTO tblSuppliers(Reference, Description) VALUES ('A','Supplier A');
INSERT INTO tblSuppliers(Reference, Description) VALUES ('B','Supplier B');
INSERT INTO tblSuppliers(Reference, Description) VALUES ('C','Supplier C');
INSERT INTO tblSuppliers(Reference, Description) VALUES ('D','Supplier D');
