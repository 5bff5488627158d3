-- Shipped quotation sets and a small demonstration catalogue.
--
-- Four shipped sets, set 4 current. The 3.5 import writes the prices of its sets "0501" and
-- "0502" into sets 1 and 2, and the administrator's price copy takes set 3 into set 4. Their
-- prices are examples to show how the program works, not market quotations, and say so in
-- their remark.
INSERT INTO tQuotation (quotation_id, quotation_date, active_status, remark) VALUES
    (1, '2005-01', 0, '示例行情（演示用，并非实际市场报价）'),
    (2, '2005-07', 0, '示例行情（演示用，并非实际市场报价）'),
    (3, '2006-01', 0, '示例行情（演示用，并非实际市场报价）'),
    (4, '2006-07', 1, '示例行情（演示用，并非实际市场报价）');

-- Catalogue facts only where they are well established: the first set of the People's Republic
-- and the first round of zodiac stamps. Face values are in 元 (0.08 = eight fen); 纪1 is kept as
-- a set with its total face value in pre-1955 currency. Ids start at 5001 so that the 3.5
-- import's renumbered catalogue ids (1..1161 and 2515) never land on a different stamp here.
INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, publish_date, unit_code,
                    type_code, value_money_code, price_ori, remark, memo) VALUES
    (5001, 3, '纪1',  '庆祝中国人民政治协商会议第一届全体会议', '1949-10-08', 2, 1, 4, 380,
     '新中国第一套纪念邮票，全套4枚，面值30元、50元、100元、200元（旧币）。', ''),
    (5002, 8, 'T46',  '庚申年', '1980-02-15', 1, 1, 1, 0.08,
     '第一轮生肖邮票首枚，俗称“猴票”，黄永玉绘。', ''),
    (5003, 8, 'T58',  '辛酉年', '1981-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：鸡。', ''),
    (5004, 8, 'T70',  '壬戌年', '1982-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：狗。', ''),
    (5005, 8, 'T80',  '癸亥年', '1983-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：猪。', ''),
    (5006, 8, 'T90',  '甲子年', '1984-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：鼠。', ''),
    (5007, 8, 'T102', '乙丑年', '1985-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：牛。', ''),
    (5008, 8, 'T107', '丙寅年', '1986-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：虎。', ''),
    (5009, 8, 'T112', '丁卯年', '1987-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：兔。', ''),
    (5010, 8, 'T124', '戊辰年', '1988-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：龙。', ''),
    (5011, 8, 'T133', '己巳年', '1989-01-05', 1, 1, 1, 0.08, '第一轮生肖邮票：蛇。', ''),
    (5012, 8, 'T146', '庚午年', '1990-01-05', 1, 1, 1, 0.20, '第一轮生肖邮票：马。', ''),
    (5013, 8, 'T159', '辛未年', '1991-01-05', 1, 1, 1, 0.20, '第一轮生肖邮票：羊。', '');

-- Example prices (stamp, set, mint, used) in every set, so that each stamp lists whichever set
-- is current.
INSERT INTO tStampQuotation (stamp_id, quotation_id, price_market_new_ori,
                             price_market_cancel_ori) VALUES
    (5001, 1, 840, 420), (5001, 2, 960, 480), (5001, 3, 1080, 540), (5001, 4, 1200, 600),
    (5002, 1, 4550, 1260), (5002, 2, 5200, 1440), (5002, 3, 5850, 1620), (5002, 4, 6500, 1800),
    (5003, 1, 154, 42), (5003, 2, 176, 48), (5003, 3, 198, 54), (5003, 4, 220, 60),
    (5004, 1, 63, 14), (5004, 2, 72, 16), (5004, 3, 81, 18), (5004, 4, 90, 20),
    (5005, 1, 42, 10.5), (5005, 2, 48, 12), (5005, 3, 54, 13.5), (5005, 4, 60, 15),
    (5006, 1, 21, 5.5), (5006, 2, 24, 6.5), (5006, 3, 27, 7), (5006, 4, 30, 8),
    (5007, 1, 17.5, 4), (5007, 2, 20, 5), (5007, 3, 22.5, 5.5), (5007, 4, 25, 6),
    (5008, 1, 14, 3.5), (5008, 2, 16, 4), (5008, 3, 18, 4.5), (5008, 4, 20, 5),
    (5009, 1, 10.5, 3), (5009, 2, 12, 3), (5009, 3, 13.5, 3.5), (5009, 4, 15, 4),
    (5010, 1, 8.5, 2), (5010, 2, 9.5, 2.5), (5010, 3, 11, 2.5), (5010, 4, 12, 3),
    (5011, 1, 7, 1.5), (5011, 2, 8, 1.5), (5011, 3, 9, 2), (5011, 4, 10, 2),
    (5012, 1, 5.5, 1.5), (5012, 2, 6.5, 1.5), (5012, 3, 7, 2), (5012, 4, 8, 2),
    (5013, 1, 4, 1.5), (5013, 2, 5, 1.5), (5013, 3, 5.5, 2), (5013, 4, 6, 2);

-- Themes: 纪1 a major event, the zodiac stamps zodiac and animals.
INSERT INTO tStampTheme (stamp_id, theme_id) VALUES
    (5001, 12),
    (5002, 1), (5002, 2), (5003, 1), (5003, 2), (5004, 1), (5004, 2), (5005, 1), (5005, 2),
    (5006, 1), (5006, 2), (5007, 1), (5007, 2), (5008, 1), (5008, 2), (5009, 1), (5009, 2),
    (5010, 1), (5010, 2), (5011, 1), (5011, 2), (5012, 1), (5012, 2), (5013, 1), (5013, 2);
