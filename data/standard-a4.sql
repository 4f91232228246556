-- The standard A4 printer template that ships with the program ("Standard A4.dvt"), filled into the tables
-- that the program's own CreateTemplate makes. Positions are in centimetres from the paper's top left
-- corner; the page is A4 portrait, 21 by 29.7.
--
-- Columns, by number: 1 the item letter, 2 the description (9.1 wide, to 11.4), 3 the quantity, 4 the
-- unit, 5 the rate, 6 the amount's whole pounds and 7 its pence. Numbers and money stand right-aligned at
-- their column's position, texts left-aligned from it.

-- The item levels: 0 to 3 headings, 4 the measured items, 5 the items below them.
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (0, 'Arial', 11, 0, -1, 0, 0, -1, 0, 1);
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (1, 'Arial', 10, 0, -1, -1, 0, 0, 0, 1);
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (2, 'Arial', 10, 0, -1, 0, 0, 0, 0, 0.5);
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (3, 'Arial', 10, 0, 0, 0, -1, 0, 0, 0.5);
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (4, 'Arial', 10, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO Levels ([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],[LinesBefore],[LinesAfter])
VALUES (5, 'Arial', 10, 0.5, 0, 0, 0, 0, 0, 1);

-- Where each column stands.
INSERT INTO Columns ([Name],[Value]) VALUES ('1', '1.35');
INSERT INTO Columns ([Name],[Value]) VALUES ('2', '2.3');
INSERT INTO Columns ([Name],[Value]) VALUES ('3', '13.45');
INSERT INTO Columns ([Name],[Value]) VALUES ('4', '13.75');
INSERT INTO Columns ([Name],[Value]) VALUES ('5', '16.75');
INSERT INTO Columns ([Name],[Value]) VALUES ('6', '18.85');
INSERT INTO Columns ([Name],[Value]) VALUES ('7', '19.85');

-- What each column prints.
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('1', 'Letters - Upper Case', 'Left');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('2', 'Description', 'Left');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('3', 'Quantity', 'Right');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('4', 'Units', 'Left');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('5', 'Rate', 'Right');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('6', 'ExtCostMajor', 'Right');
INSERT INTO ColContents ([Name],[Value],[Justify]) VALUES ('7', 'ExtCostMinor', 'Right');

-- The ruling of every page: the frame, the band of column captions, the band of the page's foot, and the
-- column dividers.
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (1, 1.9, 20, 1.9, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (1, 2.7, 20, 2.7, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (1, 26.3, 20, 26.3, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (1, 27.1, 20, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (1, 1.9, 1, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (2.1, 1.9, 2.1, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (11.6, 1.9, 11.6, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (13.6, 1.9, 13.6, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (14.9, 1.9, 14.9, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (16.9, 1.9, 16.9, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (19, 1.9, 19, 27.1, 1);
INSERT INTO Lines ([X1],[Y1],[X2],[Y2],[Size]) VALUES (20, 1.9, 20, 27.1, 1);

-- The column captions, and the project's reference at the foot.
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Item', 'Arial', 8, 1.15, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Description', 'Arial', 8, 2.3, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Quantity', 'Arial', 8, 11.8, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Unit', 'Arial', 8, 13.75, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Rate', 'Arial', 8, 15.5, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('£', 'Arial', 8, 17.8, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('p', 'Arial', 8, 19.4, 2.1, -1, 0, 0);
INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Project Reference', 'Arial', 8, 1, 27.5, 0, 0, 0);

-- The report's heading at the top left, the section's name at the top right.
INSERT INTO ProjectText ([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) VALUES ('Arial', 12, 1, 1.1, -1, 0, 0);
INSERT INTO SectionText ([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics],[Justify]) VALUES ('Arial', 11, 20, 1.1, -1, 0, 0, 'Right');

-- The foot text, right-aligned at the description's right edge on the line of the page's totals.
INSERT INTO CollectionText ([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics],[YCoord]) VALUES ('Arial', 10, 11.4, 26.5, -1, 0, 0, 26.5);

-- The page: margins (the items run from 3 down to 28.5 less the bottom margin), the description's width,
-- the page number ("Bill 1 Page 3") and its font, no picture, portrait.
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('topmargin', '3');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('bottommargin', '2.5');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('col2width', '9.1');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('X1', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('Y1', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('X2', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('Y2', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('picturename', '');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('collection', 'To Collection');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('page1', 'Bill');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('page2', 'Page');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('PageFontName', 'Arial');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('PageFontSize', '9');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('pagex', '16.9');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('pagey', '27.5');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('PageBold', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('PageItalics', '0');
INSERT INTO tblGeneral ([Name],[Value]) VALUES ('Landscape', 'False');
