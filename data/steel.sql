-- The steel weight table steel01.dvl: one row per steel item, its weight factor in kilograms per metre.
-- The steel window lists it by PrimaryCode and hides the key column.
CREATE TABLE tblMainData;
ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY;
ALTER TABLE tblMainData ADD COLUMN [PrimaryCode] TEXT (20);
ALTER TABLE tblMainData ADD COLUMN [Description] TEXT (255);
ALTER TABLE tblMainData ADD COLUMN [Factor] DOUBLE;
-- Reinforcing bars: mass per metre of a round bar of the nominal diameter (7850 kg/m3).
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R06', 'Reinforcing bar 6 mm (kg/m)', 0.222);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R08', 'Reinforcing bar 8 mm (kg/m)', 0.395);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R10', 'Reinforcing bar 10 mm (kg/m)', 0.617);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R12', 'Reinforcing bar 12 mm (kg/m)', 0.888);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R16', 'Reinforcing bar 16 mm (kg/m)', 1.579);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R20', 'Reinforcing bar 20 mm (kg/m)', 2.466);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R25', 'Reinforcing bar 25 mm (kg/m)', 3.854);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R32', 'Reinforcing bar 32 mm (kg/m)', 6.313);
INSERT INTO tblMainData ([PrimaryCode],[Description],[Factor]) VALUES ('R40', 'Reinforcing bar 40 mm (kg/m)', 9.864);
